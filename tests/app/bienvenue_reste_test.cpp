// The welcome dialog, shown at start without a sign-in, stays on screen until
// the user closes it: over many starts, for a while after it appeared, it is
// still shown and, under a window manager (tests/app/with-openbox), still the
// topmost window and the active one.
#include <QProcess>
#include <QWindow>

#include "fenetre.h"
#include "pile_fenetres.h"

using namespace nerio;
using namespace nerio::test;

class BienvenueResteTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    // Never the keyring of the person running the tests.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/neria-test-bus");
  }

  void reste_ouverte_a_chaque_demarrage() {
    const bool gestionnaire = qEnvironmentVariableIntValue("NERIA_TEST_WM") != 0;
    const int demarrages = gestionnaire ? 12 : 3;
    for (int n = 0; n < demarrages; ++n) {
      Bac bac;
      // As the program starts: pages built after the first frame, not all at once.
      auto w = std::make_unique<NerioPro>(bac.services());
      w->show();
      QTRY_VERIFY_WITH_TIMEOUT(w->login_popup() && w->login_popup()->isVisible(), 5000);
      QWidget* d = w->login_popup();
      QVERIFY(QTest::qWaitForWindowExposed(d));
      // The window manager stacks and activates it in its own time, slower on
      // a loaded machine: the state is waited for, with a deadline, never for
      // a fixed time.
      if (gestionnaire) {
        QTRY_VERIFY2_WITH_TIMEOUT(
            dessus() == d->winId() && active() == d->winId(),
            qPrintable(QStringLiteral("démarrage %1: jamais au-dessus et active").arg(n)), 15000);
      }
      // Then it stays so: whatever the window manager still does must not undo it.
      for (int i = 0; i < 12; ++i) {
        QTest::qWait(100);
        QVERIFY2(w->login_popup() == d && d->isVisible() && d->windowHandle()->isExposed(),
                 qPrintable(QStringLiteral("démarrage %1: fermée après %2 ms").arg(n).arg(i * 100)));
        if (!gestionnaire) continue;
        QVERIFY2(dessus() == d->winId(),
                 qPrintable(QStringLiteral("démarrage %1: passée sous une autre fenêtre").arg(n)));
        QVERIFY2(active() == d->winId(), qPrintable(QStringLiteral("démarrage %1: plus active").arg(n)));
      }
      d->close();
    }
  }
};

QTEST_MAIN(BienvenueResteTest)
#include "bienvenue_reste_test.moc"
