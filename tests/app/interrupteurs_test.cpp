// The settings page's switches change what the pages do, live.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <string>

#include "app/pages/recherche_page.h"
#include "app/pages/notes_page.h"
#include "core/json_file.h"
#include "fenetre.h"
#include "peers/github_peer.h"
#include "services/code_search.h"

using namespace nerio;
using namespace nerio::test;

namespace {

// GITHUB_API_URL for the life of the object.
struct ApiGithub {
  explicit ApiGithub(const std::string& base) { qputenv("GITHUB_API_URL", QByteArray::fromStdString(base)); }
  ~ApiGithub() { qunsetenv("GITHUB_API_URL"); }
};

// Flips a switch of the settings page as a click would.
void basculer(QWidget* w, const char* cle, bool etat) {
  auto* b = enfant<QCheckBox>(w, cle);
  QVERIFY(b != nullptr);
  if (b->isChecked() != etat) b->click();
  QCOMPARE(b->isChecked(), etat);
}

}  // namespace

class InterrupteursTest : public QObject {
  Q_OBJECT
 private slots:
  // github_on off: no request, the page says why; on again: the search runs.
  // verif_securite decides whether the report carries its safety remarks.
  void recherche_github_et_remarques() {
    peers::GithubPeer peer({peers::Depot{"outil", "moi", "Un outil minuscule", "Shell", 3},
                            peers::Depot{"json", "nlohmann", "Un outil JSON en C++", "C++", 40000}});
    ApiGithub api(peer.base());
    Bac bac;
    auto w = bac.fenetre();
    auto* entry = enfant<QLineEdit>(w.get(), "rech_entry");
    auto* result = enfant<QLabel>(w.get(), "rech_result");
    auto* bouton = enfant<QPushButton>(w.get(), "rech_button");
    const QString coupee = QString::fromUtf8(app::TEXTE_RECHERCHE_COUPEE);

    basculer(w.get(), "github_on", false);
    QCOMPARE(result->text(), coupee);
    entry->setText(QStringLiteral("outil"));
    QTest::mouseClick(bouton, Qt::LeftButton);
    QCOMPARE(result->text(), coupee);
    QCOMPARE(peer.nombre_requetes(), std::size_t{0});

    // A restart keeps it off.
    w.reset();
    w = bac.fenetre();
    entry = enfant<QLineEdit>(w.get(), "rech_entry");
    result = enfant<QLabel>(w.get(), "rech_result");
    bouton = enfant<QPushButton>(w.get(), "rech_button");
    entry->setText(QStringLiteral("outil"));
    QTest::mouseClick(bouton, Qt::LeftButton);
    QCOMPARE(result->text(), coupee);
    QCOMPARE(peer.nombre_requetes(), std::size_t{0});

    basculer(w.get(), "github_on", true);
    QVERIFY(result->text().isEmpty());
    struct Cas {
      bool verif;
      bool remarques;
    };
    for (const Cas c : {Cas{true, true}, Cas{false, false}, Cas{true, true}}) {
      basculer(w.get(), "verif_securite", c.verif);
      result->clear();
      QTest::mouseClick(bouton, Qt::LeftButton);
      QTRY_VERIFY(result->text().contains(QStringLiteral("💻 Langage: C++")));
      QVERIFY(peer.nombre_requetes() > 0);
      QCOMPARE(result->text().contains(QStringLiteral("✅ Pas de problème détecté")), c.remarques);
      QCOMPARE(result->text().contains(QString::fromUtf8(ALERTE_SHELL_BATCH.data(), ALERTE_SHELL_BATCH.size())),
               c.remarques);
    }
  }

  // An agent switched off: its card greyed out, its "Ouvrir" leads nowhere;
  // back on, both come back. The other agent's card does not change.
  void agents_coupes_grises() {
    struct Cas {
      const char* cle;
      const char* carte;
      const char* bouton;
      QString page;
      const char* autre_bouton;
    };
    const Cas cas[] = {
        {"sefa_actif", "agent_Sefa", "ouvrir_videos", QStringLiteral("videos"), "ouvrir_recherche"},
        {"dravo_actif", "agent_Dravo", "ouvrir_recherche", QStringLiteral("recherche"), "ouvrir_videos"},
    };
    for (const Cas& c : cas) {
      Bac bac;
      auto w = bac.fenetre();
      auto* carte = enfant<QWidget>(w.get(), c.carte);
      auto* bouton = enfant<QWidget>(w.get(), c.bouton);
      QVERIFY(bouton->isEnabled());
      QVERIFY(carte->graphicsEffect() == nullptr);

      basculer(w.get(), c.cle, false);
      w->changer_page(QStringLiteral("accueil"));
      QVERIFY(!bouton->isEnabled());
      QVERIFY(carte->graphicsEffect() != nullptr);
      QVERIFY(enfant<QWidget>(w.get(), c.autre_bouton)->isEnabled());
      QTest::mouseClick(bouton, Qt::LeftButton);
      QCOMPARE(w->page_courante(), QStringLiteral("accueil"));

      // Still off after a restart.
      w.reset();
      w = bac.fenetre();
      carte = enfant<QWidget>(w.get(), c.carte);
      bouton = enfant<QWidget>(w.get(), c.bouton);
      QVERIFY(!bouton->isEnabled());
      QVERIFY(carte->graphicsEffect() != nullptr);

      basculer(w.get(), c.cle, true);
      w->changer_page(QStringLiteral("accueil"));
      QVERIFY(bouton->isEnabled());
      QVERIFY(carte->graphicsEffect() == nullptr);
      QTest::mouseClick(bouton, Qt::LeftButton);
      QCOMPARE(w->page_courante(), c.page);
    }
  }

  // notes_auto_save on: typing saves the notes after a pause, without a click;
  // off: typing arms nothing and only the button writes the file.
  void notes_sauvegarde_auto() {
    Bac bac;
    const auto fichier = bac.chemins.notes_file();
    auto w = bac.fenetre();
    w->changer_page(QStringLiteral("notes"));
    auto* zone = enfant<QPlainTextEdit>(w.get(), "notes_text");
    auto* minuteur = w->findChild<QTimer*>(QStringLiteral("notes_sauvegarde_auto"));
    QVERIFY(minuteur != nullptr);
    auto lu = [&] { return lire_fichier(fichier).value_or("<absent>"); };

    zone->setFocus();
    QTest::keyClicks(zone, QStringLiteral("lait"));
    QVERIFY(minuteur->isActive());
    QTRY_COMPARE(lu(), avec_fins_de_ligne("lait\n"));
    QVERIFY(!minuteur->isActive());

    basculer(w.get(), "notes_auto_save", false);
    zone->setFocus();
    zone->moveCursor(QTextCursor::End);
    QTest::keyClicks(zone, QStringLiteral(" pain"));
    QVERIFY(!minuteur->isActive());
    QCOMPARE(lu(), avec_fins_de_ligne("lait\n"));
    QTest::mouseClick(enfant<QPushButton>(w.get(), "sauver_notes_button"), Qt::LeftButton);
    QCOMPARE(lu(), avec_fins_de_ligne("lait pain\n"));

    // Loading the file is no typing: nothing is armed.
    basculer(w.get(), "notes_auto_save", true);
    w->page_notes()->charger_notes();
    QVERIFY(!minuteur->isActive());
  }
};

QTEST_MAIN(InterrupteursTest)
#include "interrupteurs_test.moc"
