// The order the window is built in: the home page, sidebar and dashboard for
// the first frame; every other page after it, or at once when shown or used.
#include <QPlainTextEdit>

#include "app/pages_differees.h"
#include "fenetre.h"

using namespace nerio;
using namespace nerio::test;

namespace {

QStringList ids(const NerioPro& w) {
  QStringList out;
  for (const auto& [id, page] : w.pages) out << id;
  return out;
}

// What `pages` holds at the first paint of the sidebar (part of the first frame).
class AuPremierPaint : public QObject {
 public:
  explicit AuPremierPaint(NerioPro& w) : w_(w) { w.sidebar()->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint && !vu) {
      vu = true;
      pages = ids(w_);
    }
    return false;
  }
  bool vu = false;
  QStringList pages;

 private:
  NerioPro& w_;
};

}  // namespace

class StartupOrderTest : public QObject {
  Q_OBJECT
 private slots:
  void les_autres_pages_viennent_apres_la_premiere_image() {
    Bac bac;
    const QStringList toutes = ids(*bac.fenetre());  // the fixture's window has them all
    auto w = std::make_unique<NerioPro>(bac.services());
    QCOMPARE(ids(*w), QStringList{QStringLiteral("accueil")});
    AuPremierPaint premier(*w);
    w->show();
    QVERIFY(QTest::qWaitFor([&] { return premier.vu; }));
    QCOMPARE(premier.pages, QStringList{QStringLiteral("accueil")});
    QVERIFY(QTest::qWaitFor([&] { return ids(*w) == toutes; }));
    // Built hidden: the home page is still the only one shown.
    for (const auto& [id, page] : w->pages) QCOMPARE(page->isVisible(), id == QStringLiteral("accueil"));
    QVERIFY(w->pages.at(QStringLiteral("accueil"))->isVisible());
  }

  // Shown or used before the first frame: built on the spot.
  void une_page_montree_ou_utilisee_tot_est_construite_aussitot() {
    Bac bac;
    { std::ofstream(bac.chemins.notes_file()) << "liste de courses\n"; }
    NerioPro w(bac.services());
    w.changer_page(QStringLiteral("parametres"));
    QVERIFY(w.pages.count(QStringLiteral("parametres")) == 1);
    QVERIFY(w.page_param() != nullptr);
    QCOMPARE(w.pages.count(QStringLiteral("notes")), 0u);
    w.charger_notes();
    QVERIFY(w.page_notes()->notes_text != nullptr);
    QCOMPARE(w.page_notes()->notes_text->toPlainText(), QStringLiteral("liste de courses\n"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.pages.at(QStringLiteral("parametres"))->isVisible());
    QVERIFY(!w.pages.at(QStringLiteral("accueil"))->isVisible());
  }

  // A factory that uses its own page or another waiting one builds each once.
  void chaque_page_est_construite_une_fois_dans_l_ordre() {
    QStringList construites;
    std::vector<std::unique_ptr<QWidget>> gardees;
    app::PagesDifferees differees([&](const QString& id, QWidget* page) {
      construites << id;
      gardees.emplace_back(page);
    });
    differees.ajouter(QStringLiteral("a"), [&]() -> QWidget* {
      differees.construire(QStringLiteral("a"));
      differees.construire(QStringLiteral("c"));
      return new QWidget;
    });
    differees.ajouter(QStringLiteral("b"), [] { return new QWidget; });
    differees.ajouter(QStringLiteral("c"), [] { return new QWidget; });
    differees.construire(QStringLiteral("b"));
    differees.construire(QStringLiteral("b"));
    differees.construire(QStringLiteral("inconnue"));
    QCOMPARE(construites, QStringList{QStringLiteral("b")});
    differees.construire_toutes();
    QCOMPARE(construites, (QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")}));
    QVERIFY(!differees.construire_suivante());
  }
};

QTEST_MAIN(StartupOrderTest)
#include "startup_order_test.moc"
