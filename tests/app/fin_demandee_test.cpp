// The end the system asks for (SIGTERM, as a closing session sends) ends the
// event loop with 0 instead of killing the program.
#include <QApplication>
#include <QSlider>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <csignal>

#include "app/pages/parametres_page.h"
#include "app/window/fin_demandee.h"
#include "fenetre.h"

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

  // With the window set to close into the tray (here a window that refuses
  // to close, as the tray makes it), the end asked for still ends the loop,
  // and a slider value still waiting for its pause reaches the file first.
  void sigterm_termine_meme_quand_fermer_garde_dans_la_zone() {
    nerio::test::Bac bac;
    bac.settings->modifier_config("fermer_dans_la_zone", true);
    auto w = bac.fenetre();
    w->changer_page(QStringLiteral("parametres"));
    QSlider* volume = w->page_param()->scale_vol();
    volume->setSliderDown(true);  // being dragged: the file waits
    volume->setValue(37);
    QVERIFY(nerio::lire_fichier(bac.chemins.config_file())->find("0.37") == std::string::npos);
    struct Refus : QObject {
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::Close) return false;
        e->ignore();
        return !*laisser;
      }
      bool* laisser = nullptr;
    } refus;
    bool laisser = false;
    refus.laisser = &laisser;
    w->installEventFilter(&refus);
    QVERIFY(!w->close());  // the tray's behaviour: closing only hides
    nerio::app::quitter_sur_fin_demandee(w.get(), [&laisser, fenetre = w.get()] {
      laisser = true;
      fenetre->quitter();
    });
    QVERIFY(std::raise(SIGTERM) == 0);
    bool expire = false;
    QTimer::singleShot(10000, w.get(), [&expire] {
      expire = true;
      QCoreApplication::exit(7);
    });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!expire);
    QVERIFY(nerio::lire_fichier(bac.chemins.config_file())->find("\"volume\": 0.37") != std::string::npos);
  }
};

QTEST_MAIN(FinDemandeeTest)
#include "fin_demandee_test.moc"
