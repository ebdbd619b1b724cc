// The settings page names the version of the build, the one both packages
// and --version give.
#include <QLabel>

#include "fenetre.h"

using namespace nerio::test;

class AProposTest : public QObject {
  Q_OBJECT
 private slots:
  void la_page_des_reglages_donne_la_version() {
    Bac bac;
    auto w = bac.fenetre();
    QLabel* version = nullptr;
    QLabel* section = nullptr;
    for (QLabel* l : w->page_param()->findChildren<QLabel*>()) {
      if (l->text() == QStringLiteral("Neria " NERIA_VERSION)) version = l;
      if (l->text() == QStringLiteral("ℹ️ À PROPOS")) section = l;
    }
    QVERIFY(version != nullptr);
    QVERIFY(section != nullptr);
    // Below its section's title, inside the page's scrolled column.
    QVERIFY(version->mapTo(w.get(), QPoint()).y() > section->mapTo(w.get(), QPoint()).y());
  }
};

QTEST_MAIN(AProposTest)
#include "a_propos_test.moc"
