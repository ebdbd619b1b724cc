// The window within its screen's available area: on small screens and at
// 150 % and 200 % scaling its minimum shrinks to that area, and at that
// size every page and every entry of the feed is still whole on screen.
// Run once per screen (tests/app/CMakeLists.txt sets the screen and scale).
#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStringList>
#include <QWindow>

#include "fenetre.h"
#include "geometrie.h"

using namespace nerio;
using namespace nerio::test;

namespace {

const QStringList PAGES = {"accueil", "conversations", "restaurants", "recherche", "automatisation",
                           "videos",  "notes",         "securite",    "parametres"};

// The scroll area whose viewport shows `w`, if any: inside it a widget may
// run past the bottom (it scrolls) but never past the sides.
const QWidget* vue_defilante(const QWidget* w) {
  for (const QWidget* p = w->parentWidget(); p != nullptr; p = p->parentWidget()) {
    const auto* zone = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
    if (zone != nullptr && zone->viewport() == p) return p;
  }
  return nullptr;
}

// Every shown widget of `racine` inside the window, or inside the sides of
// the scroll area that shows it; the first one that is not, described.
QString hors_de_la_fenetre(const QWidget* fenetre, const QWidget* racine) {
  const QRect tout = fenetre->rect();
  for (const QWidget* w : racine->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(fenetre) || w->size().isEmpty()) continue;
    const QRect r = rect_dans(w, fenetre);
    const QWidget* vue = vue_defilante(w);
    bool dedans = tout.contains(r);
    if (vue != nullptr) {
      const QRect v = rect_dans(vue, fenetre);
      dedans = r.left() >= v.left() && r.right() <= v.right();
    }
    if (!dedans) {
      return QStringLiteral("%1 (%2) at %3,%4 %5x%6 outside %7x%8")
          .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()))
          .arg(r.x())
          .arg(r.y())
          .arg(r.width())
          .arg(r.height())
          .arg(tout.width())
          .arg(tout.height());
    }
  }
  return {};
}

}  // namespace

class PetitEcranTest : public QObject {
  Q_OBJECT

 private slots:
  void le_minimum_tient_dans_la_zone_disponible_et_chaque_page_reste_entiere() {
    Bac bac;
    auto w = bac.fenetre();
    const QRect zone = w->screen()->availableGeometry();
    qInfo("screen area %dx%d logical at scale %.2f", zone.width(), zone.height(), w->devicePixelRatioF());
    QTest::qWait(200);  // a window manager's frame comes after the window shows
    const QSize minimum = w->minimumSize();
    const QSize voulu = QSize(1250, 780);
    const QSize place = zone.size().shrunkBy(w->windowHandle()->frameMargins());
    QVERIFY2(minimum == voulu.boundedTo(place) || minimum == voulu.boundedTo(zone.size()),
             qPrintable(QStringLiteral("%1x%2").arg(minimum.width()).arg(minimum.height())));
    QVERIFY(w->width() <= zone.width() && w->height() <= zone.height());

    // The smallest the user can make it, with a feed of long and short entries.
    w->resize(w->minimumSize());
    for (int i = 0; i < 4; ++i) {
      w->ajouter_bulle(app::Genre::bulle_user, QStringLiteral("question %1 ").arg(i).repeated(12));
      w->ajouter_bulle(app::Genre::bulle_assistant, QStringLiteral("une réponse assez longue ").repeated(20));
      w->ajouter_carte(QStringLiteral("📝"), QStringLiteral("Notes"), QStringLiteral("Sauvegardées!"),
                       app::Statut::terminee);
    }
    QTest::qWait(100);
    for (const QString& page : PAGES) {
      w->changer_page(page);
      QTest::qWait(50);
      const QString hors = hors_de_la_fenetre(w.get(), w.get());
      QVERIFY2(hors.isEmpty(), qPrintable(page + QStringLiteral(": ") + hors));
    }
    // The input bar: whole and on screen.
    w->changer_page(QStringLiteral("accueil"));
    QTest::qWait(50);
    for (const char* nom : {"barre_saisie", "entry", "send_button", "micro_button"}) {
      const QWidget* c = enfant<QWidget>(w.get(), nom);
      QVERIFY2(c->isVisible() && w->rect().contains(rect_dans(c, w.get())), nom);
      QVERIFY2(c->height() >= 20, nom);
    }
  }
};

QTEST_MAIN(PetitEcranTest)
#include "petit_ecran_test.moc"
