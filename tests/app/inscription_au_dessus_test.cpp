// The registration window stays above the main window: transient for it and
// opened over it. Run by ctest offscreen (what Qt tells the system), and by
// hand under Xvfb with a window manager (NERIA_TEST_WM=1, QT_QPA_PLATFORM=xcb),
// where the stacking order after a click on the main window is checked too.
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QWindow>

#include "pile_fenetres.h"
#include "restaurants_banc.h"

using namespace nerio;
using namespace nerio::test;

class InscriptionAuDessusTest : public QObject {
  Q_OBJECT
 private slots:
  void transitoire_pour_la_fenetre_et_ouverte_au_dessus() {
    BancResto b;
    NerioPro& w = b.fenetre();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    app::FenetreInscription* f = b.ouvrir();
    QVERIFY(f != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QVERIFY(f->windowHandle() != nullptr);
    QCOMPARE(f->windowHandle()->transientParent(), w.windowHandle());
    QCOMPARE(f->windowModality(), Qt::NonModal);
    // A window manager may place it a moment after it shows.
    QTRY_VERIFY2_WITH_TIMEOUT(w.frameGeometry().contains(f->frameGeometry().center()),
                              qPrintable(QStringLiteral("%1,%2 hors de la fenêtre").arg(f->x()).arg(f->y())), 10000);
    if (qEnvironmentVariableIntValue("NERIA_TEST_WM") == 0) return;
    // A click on the main window gives it the focus but leaves it below.
    QTest::qWait(300);
    QTest::mouseClick(b.page().rest_search(), Qt::LeftButton);
    w.activateWindow();
    w.raise();
    // The manager restacks when it gets to it: a loaded machine may take a
    // while, and the order must then be the right one.
    QList<WId> ordre;
    const auto position = [&](QWidget* x) {
      // The manager lists the client window, the one Qt made.
      return ordre.indexOf(x->winId());
    };
    const auto empilees = [&] {
      ordre = empilement();
      return position(&w) >= 0 && position(f) >= 0;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(empilees(), "fenêtres absentes de la pile", 10000);
    QTest::qWait(500);
    ordre = empilement();
    QVERIFY2(position(f) > position(&w), "la fenêtre d'inscription est passée sous la fenêtre principale");
    // For a person to look at: the whole screen as the window manager left it.
    if (const QString image = qEnvironmentVariable("NERIA_TEST_CAPTURE"); !image.isEmpty())
      QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(image));
  }
};

QTEST_MAIN(InscriptionAuDessusTest)
#include "inscription_au_dessus_test.moc"
