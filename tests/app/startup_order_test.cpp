// The order the window is built in: the home page, sidebar and dashboard for
// the first frame; every other page after it, or at once when shown or used.
#include <QBackingStore>
#include <QPlainTextEdit>

#include "app/window/pages_differees.h"
#include "fenetre.h"
#include "testkit/drapeaux_memoire.h"

using namespace nerio;
using namespace nerio::test;

namespace {

QStringList ids(const NerioPro& w) {
  QStringList out;
  for (const auto& [id, page] : w.pages()) out << id;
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
    for (const auto& [id, page] : w->pages()) QCOMPARE(page->isVisible(), id == QStringLiteral("accueil"));
    QVERIFY(w->pages().at(QStringLiteral("accueil"))->isVisible());
  }

  // Shown or used before the first frame: built on the spot.
  void une_page_montree_ou_utilisee_tot_est_construite_aussitot() {
    Bac bac;
    { std::ofstream(bac.chemins.notes_file()) << "liste de courses\n"; }
    NerioPro w(bac.services());
    w.changer_page(QStringLiteral("parametres"));
    QVERIFY(w.pages().count(QStringLiteral("parametres")) == 1);
    QVERIFY(w.page_param() != nullptr);
    QCOMPARE(w.pages().count(QStringLiteral("notes")), 0u);
    w.charger_notes();
    QVERIFY(w.page_notes()->notes_text() != nullptr);
    QCOMPARE(w.page_notes()->notes_text()->toPlainText(), QStringLiteral("liste de courses\n"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.pages().at(QStringLiteral("parametres"))->isVisible());
    QVERIFY(!w.pages().at(QStringLiteral("accueil"))->isVisible());
  }

  // The buffer the first frame is drawn into exists, at the window's size,
  // before the window shows; on Linux its whole 2 MB pages are advised to be
  // large ones. The first frame paints into that very buffer.
  void le_tampon_de_la_premiere_image_est_fait_avant_elle() {
    Bac bac;
    auto w = std::make_unique<NerioPro>(bac.services());
    QBackingStore* tampon = w->backingStore();
    QVERIFY(tampon != nullptr);
    QCOMPARE(tampon->size(), w->size());
    QPaintDevice* surface = tampon->paintDevice();
    QVERIFY(surface != nullptr);
    QCOMPARE(surface->devType(), int(QInternal::Image));
    const uchar* octets = static_cast<QImage*>(surface)->constBits();
#ifdef __linux__
    const std::uintptr_t grande = std::uintptr_t{2} << 20;
    const auto milieu = (reinterpret_cast<std::uintptr_t>(octets) + grande - 1) / grande * grande;
    QVERIFY(test::grandes_pages_demandees(reinterpret_cast<const void*>(milieu)));
#endif
    AuPremierPaint premier(*w);
    w->show();
    QVERIFY(QTest::qWaitFor([&] { return premier.vu; }));
    QCOMPARE(tampon->paintDevice(), surface);
    QCOMPARE(static_cast<QImage*>(tampon->paintDevice())->constBits(), octets);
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
