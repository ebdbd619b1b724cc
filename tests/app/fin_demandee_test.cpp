// The end the system asks for (SIGTERM, as a closing session sends) ends the
// event loop with 0 instead of killing the program.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <csignal>

#include "app/window/fin_demandee.h"

class FinDemandeeTest : public QObject {
  Q_OBJECT
 private slots:
  void sigterm_termine_la_boucle_avec_zero() {
    QWidget fenetre;
    nerio::app::quitter_sur_fin_demandee(&fenetre);
    fenetre.show();
    // Without the handler the signal would end this test program here.
    QVERIFY(std::raise(SIGTERM) == 0);
    bool expire = false;
    QTimer::singleShot(10000, &fenetre, [&expire] {
      expire = true;
      QCoreApplication::exit(7);
    });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!expire);
  }
};

QTEST_MAIN(FinDemandeeTest)
#include "fin_demandee_test.moc"
