// The conversations page: every stored conversation newest first with its
// title, date and number of messages; the search box folds accents and case
// and shows the matching line; a click opens the conversation in the feed.
#include <QLineEdit>
#include <QListWidget>

#include "app/model/recherche_conversations.h"
#include "fenetre.h"

using namespace nerio;
using namespace nerio::test;

namespace {

std::vector<QString> lignes(QListWidget* l) {
  std::vector<QString> out;
  for (int i = 0; i < l->count(); ++i) out.push_back(l->item(i)->text());
  return out;
}

void ecrire_historique(const Bac& bac) {
  std::vector<historique::Conversation> cs;
  cs.push_back({"20270105142700000000",
                "Le voyage",
                {{"user", "Où partir en été ?", "14:27"},
                 {"assistant", "Zanzibar est ÉLÉGANT en juillet.", "14:27"}}});
  // A title cut from the first message can end on a space; it shows without.
  cs.push_back({"20270104090000000000", "Recette ", {{"user", "une crème brûlée\nsans four", "09:00"}}});
  cs.push_back({"20270103080000000000", std::nullopt, {}});
  historique::sauver_conversations(bac.chemins.conversations_file(), cs);
}

}  // namespace

class ConversationsRechercheTest : public QObject {
  Q_OBJECT
 private slots:
  void la_liste_la_recherche_et_l_ouverture() {
    Bac bac;
    ecrire_historique(bac);
    auto w = bac.fenetre();
    w->changer_page(QStringLiteral("conversations"));
    auto* liste = enfant<QListWidget>(w->page_conv(), "liste_conversations");
    QCOMPARE(lignes(liste), (std::vector<QString>{
                                QStringLiteral("Le voyage\n05/01/2027 14:27 · 2 messages"),
                                QStringLiteral("Recette\n04/01/2027 09:00 · 1 message"),
                                QStringLiteral("Nouvelle conversation\n03/01/2027 08:00 · 0 message"),
                            }));
    auto* boite = enfant<QLineEdit>(w->page_conv(), "recherche_conversations");
    struct Cas {
      const char* requete;
      std::vector<QString> attendu;
    };
    const std::vector<Cas> cas = {
        // Accents and case folded both ways, words in any order, one message.
        {"elegant zanzibar",
         {QStringLiteral("Le voyage — 05/01/2027 14:27 · 2 messages\n« Zanzibar est ÉLÉGANT en juillet. »")}},
        {"ÉTÉ", {QStringLiteral("Le voyage — 05/01/2027 14:27 · 2 messages\n« Où partir en été ? »")}},
        // A message on two lines shows on one.
        {"creme four",
         {QStringLiteral("Recette — 04/01/2027 09:00 · 1 message\n« une crème brûlée sans four »")}},
        // Two words in two different messages are not one match.
        {"zanzibar partir", {}},
        {"photosynthèse", {}},
    };
    for (const auto& c : cas) {
      boite->setText(QString::fromUtf8(c.requete));
      QCOMPARE(lignes(liste), c.attendu);
    }
    boite->setText(QStringLiteral("brulee"));
    QCOMPARE(liste->count(), 1);
    liste->scrollToItem(liste->item(0));
    const QRect r = liste->visualItemRect(liste->item(0));
    QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(w->page_courante(), QStringLiteral("accueil"));
    QCOMPARE(w->conversation_id().value_or(""), std::string("20270104090000000000"));
    QCOMPARE(w->activites().back().texte, QStringLiteral("une crème brûlée\nsans four"));
  }

  void un_message_range_apres_coup_se_trouve_au_retour_sur_la_page() {
    Bac bac;
    auto w = bac.fenetre();
    w->changer_page(QStringLiteral("conversations"));
    auto* liste = enfant<QListWidget>(w->page_conv(), "liste_conversations");
    QCOMPARE(liste->count(), 0);
    w->changer_page(QStringLiteral("accueil"));
    w->_memoriser_message("user", "Parle-moi des Pyrénées");
    w->changer_page(QStringLiteral("conversations"));
    enfant<QLineEdit>(w->page_conv(), "recherche_conversations")->setText(QStringLiteral("pyrenees"));
    QCOMPARE(liste->count(), 1);
    QVERIFY(liste->item(0)->text().endsWith(QStringLiteral("« Parle-moi des Pyrénées »")));
  }
};

QTEST_MAIN(ConversationsRechercheTest)
#include "conversations_recherche_test.moc"
