#include "app/window/taille_ecran.h"

#include <QEvent>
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
// The frame (title bar, borders) is known once the window is shown: the
// window's own size then keeps out of its way.
class BorneEcran : public QObject {
 public:
  BorneEcran(QWidget* fenetre, QWindow* natif, QSize minimum)
      : QObject(fenetre), fenetre_(fenetre), natif_(natif), minimum_(minimum) {
    connect(natif, &QWindow::screenChanged, this, &BorneEcran::suivre);
    fenetre->installEventFilter(this);
    suivre(natif->screen());
  }

 protected:
  bool eventFilter(QObject* objet, QEvent* e) override {
    // The window manager's frame comes after the window shows (its margins
    // are known from the first move it makes): the size is checked again then.
    const bool cadre_connu = e->type() == QEvent::Move && natif_->frameMargins() != cadre_;
    if (objet == fenetre_ && (e->type() == QEvent::Show || cadre_connu) && natif_->screen() != nullptr) {
      appliquer(natif_->screen()->availableGeometry());
    }
    return false;
  }

 private:
  void suivre(QScreen* ecran) {
    disconnect(zone_);
    if (ecran == nullptr) return;
    appliquer(ecran->availableGeometry());
    zone_ = connect(ecran, &QScreen::availableGeometryChanged, this, &BorneEcran::appliquer);
  }
  void appliquer(const QRect& zone) {
    const QMargins cadre = natif_->frameMargins();
    cadre_ = cadre;
    const QSize place = zone.size().shrunkBy(cadre);
    fenetre_->setMinimumSize(dans_la_zone(minimum_, place));
    if (fenetre_->width() > place.width() || fenetre_->height() > place.height()) {
      fenetre_->resize(dans_la_zone(fenetre_->size(), place));
    }
  }

  QWidget* fenetre_;
  QWindow* natif_;
  QSize minimum_;
  QMargins cadre_;  // the frame's margins when last applied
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
