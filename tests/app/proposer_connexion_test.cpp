// The sign-in offer at start follows proposer_connexion: the dialog's box
// "Ne plus proposer au démarrage" turns it off, the settings page back on;
// and, under a window manager (tests/app/with-openbox), the dialog never
// takes the focus from another program's window.
#include <QCheckBox>
#include <QProcess>
#include <QWindow>

#include "fenetre.h"
#include "pile_fenetres.h"

using namespace nerio;
using namespace nerio::test;

class ProposerConnexionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/neria-test-bus"); }

  void la_case_du_dialogue_arrete_l_offre_et_la_page_la_remet() {
    if (qEnvironmentVariableIntValue("NERIA_TEST_WM") != 0) QSKIP("seen headless");
    Bac bac;
    {
      auto w = bac.fenetre();
      QTRY_VERIFY_WITH_TIMEOUT(w->login_popup() && w->login_popup()->isVisible(), 5000);
      auto* boite = enfant<QCheckBox>(w->login_popup(), "login_ne_plus_proposer");
      QCOMPARE(boite->text(), QStringLiteral("Ne plus proposer au démarrage"));
      QVERIFY(!boite->isChecked());
      QTest::mouseClick(boite, Qt::LeftButton);
      QVERIFY(!bac.settings->lire(reglage<bool>("proposer_connexion")));
      QVERIFY(lire_fichier(bac.chemins.config_file()).value_or("").find("\"proposer_connexion\": false") !=
              std::string::npos);
      w->login_popup()->close();
    }
    {
      // The next start: no dialog, however long one waits for it.
      auto w = bac.fenetre();
      QTest::qWait(800);
      QVERIFY(!w->login_popup());
      auto* page = enfant<QCheckBox>(w->page_param(), "proposer_connexion");
      QVERIFY(!page->isChecked());
      QTest::mouseClick(page, Qt::LeftButton);
      QVERIFY(bac.settings->lire(reglage<bool>("proposer_connexion")));
    }
    auto w = bac.fenetre();
    QTRY_VERIFY_WITH_TIMEOUT(w->login_popup() && w->login_popup()->isVisible(), 5000);
  }

  void le_dialogue_ne_prend_pas_le_focus_d_une_autre_application() {
    if (qEnvironmentVariableIntValue("NERIA_TEST_WM") == 0) QSKIP("needs a window manager (with-openbox)");
    Bac bac;
    bac.settings->modifier_config("proposer_connexion", Valeur(false));  // opened by hand below
    auto w = bac.fenetre();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTRY_VERIFY_WITH_TIMEOUT(active() == w->winId(), 5000);
    // Another program takes the focus.
    QProcess autre;
    autre.start(QStringLiteral("xmessage"), {QStringLiteral("autre programme")});
    QVERIFY(autre.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(active() != 0 && active() != w->winId(), 5000);
    const WId sienne = active();
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == nullptr, 5000);

    w->afficher_connexion_demarrage();
    QTRY_VERIFY_WITH_TIMEOUT(w->login_popup() && w->login_popup()->isVisible(), 5000);
    QWidget* d = w->login_popup();
    QVERIFY(QTest::qWaitForWindowExposed(d));
    for (int i = 0; i < 10; ++i) {
      QTest::qWait(100);
      QVERIFY2(active() == sienne,
               qPrintable(QStringLiteral("le dialogue a pris le focus après %1 ms").arg(i * 100)));
    }
    autre.kill();
    autre.waitForFinished(5000);
    d->close();
  }
};

QTEST_MAIN(ProposerConnexionTest)
#include "proposer_connexion_test.moc"
