#include "app/window/taille_ecran.h"

#include <QScreen>
#include <QWindow>

namespace nerio::app {

QSize dans_la_zone(QSize voulue, QSize disponible) {
  if (disponible.isEmpty()) return voulue;
  return voulue.boundedTo(disponible);
}

namespace {

QSize zone_de(const QWidget* w) {
  const QScreen* ecran = w->screen();
  return ecran != nullptr ? ecran->availableGeometry().size() : QSize();
}

// Follows the screen the window is on and that screen's available area.
class BorneEcran : public QObject {
 public:
  BorneEcran(QWidget* fenetre, QWindow* natif, QSize minimum)
      : QObject(fenetre), fenetre_(fenetre), minimum_(minimum) {
    connect(natif, &QWindow::screenChanged, this, &BorneEcran::suivre);
    suivre(natif->screen());
  }

 private:
  void suivre(QScreen* ecran) {
    disconnect(zone_);
    if (ecran == nullptr) return;
    appliquer(ecran->availableGeometry());
    zone_ = connect(ecran, &QScreen::availableGeometryChanged, this, &BorneEcran::appliquer);
  }
  void appliquer(const QRect& zone) { fenetre_->setMinimumSize(dans_la_zone(minimum_, zone.size())); }

  QWidget* fenetre_;
  QSize minimum_;
  QMetaObject::Connection zone_;
};

}  // namespace

void borner_a_l_ecran(QWidget* fenetre, QSize taille, QSize minimum) {
  const QSize zone = zone_de(fenetre);
  fenetre->setMinimumSize(dans_la_zone(minimum, zone));
  fenetre->resize(dans_la_zone(taille, zone));
  if (!fenetre->isWindow()) return;  // not a window of its own: its parent's size rules
  (void)fenetre->winId();            // the native window, to follow its screen
  new BorneEcran(fenetre, fenetre->windowHandle(), minimum);
}

}  // namespace nerio::app
