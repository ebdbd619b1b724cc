// Replies of the AI service shown while they arrive (reponse_progressive):
// the real engine and AI client against the streaming chat peer.
#include <QLineEdit>
#include <QPointer>
#include <chrono>

#include "app/drawing/widgets.h"
#include "banc_ia.h"

using namespace nerio;
using namespace nerio::test;
using namespace std::chrono_literals;
using peers::Comportement;

namespace {

using Banc = BancIa;

void envoyer(NerioPro& w, const char* message) {
  auto* entry = enfant<QLineEdit>(&w, "entry");
  QTest::keyClicks(entry, message);
  QTest::keyClick(entry, Qt::Key_Return);
}

std::vector<const app::Activite*> reponses(const NerioPro& w) {
  std::vector<const app::Activite*> r;
  for (const auto& a : w.activites())
    if (a.titre == QStringLiteral("Neria")) r.push_back(&a);
  return r;
}

// Counts the assistant bubbles built in one widget, redraws included.
class CompteurBulles : public QObject {
 public:
  int bulles = 0;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::ChildAdded) {
      auto* enfant = static_cast<QChildEvent*>(e)->child();
      if (enfant->objectName() == QStringLiteral("bulle_assistant")) ++bulles;
    }
    return QObject::eventFilter(o, e);
  }
};

const std::vector<std::string> MORCEAUX = {"Voici ",        "la première ", "phrase. ", "Puis ",
                                           "une deuxième ", "! ",           "Pi vaut ", "3.",
                                           "14 ",           "environ…",     "\n\n",     "Fin"};
const std::string ENTIERE = "Voici la première phrase. Puis une deuxième ! Pi vaut 3.14 environ…\n\nFin";

// A fresh conversation whose feed counts its assistant bubbles in `compteur`.
void conversation_comptee(NerioPro& w, CompteurBulles& compteur) {
  w.nouvelle_conversation(false);
  enfant<QWidget>(&w, "activites_inner")->installEventFilter(&compteur);
}

}  // namespace

class FluxTest : public QObject {
  Q_OBJECT
 private slots:
  void la_bulle_grandit_puis_la_reponse_entiere_est_stockee_et_lue_par_phrases() {
    Banc b(true);
    b.peer->ajouter(Comportement::flux(MORCEAUX, 60ms));
    auto w = b.bac.fenetre(b.services());
    CompteurBulles compteur;
    conversation_comptee(*w, compteur);

    envoyer(*w, "zzz qqq");
    // What the bubble shows, each time it changes, and what had been spoken then.
    std::vector<QString> vus;
    std::vector<std::size_t> dits_alors;
    const auto debut = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - debut < 5s) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
      const auto r = reponses(*w);
      if (r.empty()) continue;
      QCOMPARE(r.size(), std::size_t(1));  // one bubble that grows, never a second
      auto* bulle = w->findChild<app::Bulle*>(QStringLiteral("bulle_assistant"));
      QVERIFY(bulle != nullptr);
      QCOMPARE(bulle->texte(), r[0]->texte);  // the feed shows what the list holds
      if (vus.empty() || vus.back() != r[0]->texte) {
        vus.push_back(r[0]->texte);
        dits_alors.push_back(b.bac.voix->textes().size());
      }
      if (w->conversations()[0].messages.size() == 2) break;
    }
    QVERIFY2(vus.size() >= 4, qPrintable(QString::number(vus.size())));
    for (std::size_t i = 1; i < vus.size(); ++i) QVERIFY(vus[i].startsWith(vus[i - 1]));
    QCOMPARE(vus.back(), s(ENTIERE));
    // Speech started while the text was still growing.
    const auto premiere_dite =
        std::find_if(dits_alors.begin(), dits_alors.end(), [](std::size_t n) { return n > 0; });
    QVERIFY(premiere_dite != dits_alors.end());
    QVERIFY(vus[static_cast<std::size_t>(premiere_dite - dits_alors.begin())].size() < s(ENTIERE).size());
    QTRY_COMPARE(b.bac.voix->textes(),
                 (std::vector<std::string>{"Voici la première phrase.", "Puis une deuxième !",
                                           "Pi vaut 3.14 environ…", "Fin"}));
    // Stored once, whole, as any reply.
    const auto& messages = w->conversations()[0].messages;
    QCOMPARE(messages.size(), std::size_t(2));
    QCOMPARE(messages[1].role, std::string("assistant"));
    QCOMPARE(messages[1].texte, ENTIERE);
    QVERIFY(w->ecrire_historique());
    const auto relu = historique::charger_conversations(b.bac.chemins.conversations_file());
    QCOMPARE(relu[0].messages.size(), std::size_t(2));
    QCOMPARE(relu[0].messages[1].texte, ENTIERE);
    // A few redraws, not one per piece plus one per post.
    QVERIFY2(compteur.bulles >= 3 && compteur.bulles <= static_cast<int>(MORCEAUX.size()) + 1,
             qPrintable(QString::number(compteur.bulles)));
  }

  void un_flux_rapide_est_redessine_au_plus_toutes_les_50_ms() {
    Banc b(true);
    std::vector<std::string> morceaux(300, "mot ");
    b.peer->ajouter(Comportement::flux(morceaux, 2ms));  // 600 ms in all
    auto w = b.bac.fenetre(b.services());
    CompteurBulles compteur;
    conversation_comptee(*w, compteur);
    const auto debut = std::chrono::steady_clock::now();
    envoyer(*w, "zzz qqq");
    QTRY_COMPARE_WITH_TIMEOUT(w->conversations()[0].messages.size(), std::size_t(2), 10000);
    const auto duree = std::chrono::steady_clock::now() - debut;
    const int plafond = static_cast<int>(duree / 50ms) + 3;
    QVERIFY2(compteur.bulles <= plafond,
             qPrintable(QStringLiteral("%1 bulles pour %2 ms").arg(compteur.bulles).arg(duree / 1ms)));
    QCOMPARE(reponses(*w).size(), std::size_t(1));
    QCOMPARE(reponses(*w)[0]->texte, QStringLiteral("mot ").repeated(300));
  }

  void une_reponse_en_cours_reste_avec_sa_conversation_quand_on_en_change() {
    Banc b(true);
    b.peer->ajouter(Comportement::flux(MORCEAUX, 60ms));
    auto w = b.bac.fenetre(b.services());
    w->nouvelle_conversation(false);
    const std::string premiere = *w->conversation_id();
    envoyer(*w, "zzz qqq");
    QTRY_COMPARE(reponses(*w).size(), std::size_t(1));  // the bubble is growing
    w->nouvelle_conversation(false);
    const std::size_t dites = b.bac.voix->textes().size();
    const auto conversation = [&]() -> const historique::Conversation& {
      return *std::find_if(w->conversations().begin(), w->conversations().end(),
                           [&](const historique::Conversation& c) { return c.id == premiere; });
    };
    QTRY_COMPARE_WITH_TIMEOUT(conversation().messages.size(), std::size_t(2), 5000);
    QCOMPARE(conversation().messages[1].role, std::string("assistant"));
    QCOMPARE(conversation().messages[1].texte, ENTIERE);
    QVERIFY(reponses(*w).empty());
    QVERIFY(w->conversations().front().messages.empty());
    QTest::qWait(100);
    QCOMPARE(b.bac.voix->textes().size(), dites);  // nothing more spoken once it left the screen
  }

  void reglage_eteint_la_reponse_arrive_entiere_comme_avant() {
    Banc b(false);
    b.peer->ajouter(Comportement::flux(MORCEAUX, 20ms));
    auto w = b.bac.fenetre(b.services());
    w->nouvelle_conversation(false);
    envoyer(*w, "zzz qqq");
    QString premier_vu;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
          const auto r = reponses(*w);
          if (!r.empty() && premier_vu.isEmpty()) premier_vu = r[0]->texte;
          return !r.empty();
        }(),
        5000);
    QCOMPARE(premier_vu, s(ENTIERE));
    QTRY_COMPARE(b.bac.voix->textes(), std::vector<std::string>{ENTIERE});
    QCOMPARE(w->conversations()[0].messages[1].texte, ENTIERE);
  }

  void regle_locale_inchangee_avec_le_reglage() {
    Banc b(true);
    auto w = b.bac.fenetre(b.services());
    w->nouvelle_conversation(false);
    envoyer(*w, "qui es tu");
    QTRY_COMPARE(reponses(*w).size(), std::size_t(1));
    QCOMPARE(reponses(*w)[0]->texte, QStringLiteral("C'est NERIO! ⚡ Ton assistant IA!"));
    QTRY_COMPARE(b.bac.voix->textes(), std::vector<std::string>{"C'est NERIO! ⚡ Ton assistant IA!"});
    QCOMPARE(b.peer->nombre_requetes(), std::size_t(0));
  }
};

QTEST_MAIN(FluxTest)
#include "flux_test.moc"
