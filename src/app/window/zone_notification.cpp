#include "app/window/zone_notification.h"

#include <QPainter>
#include <QPixmap>

#include "app/drawing/palette.h"
#include "app/systeme/presence_zone.h"

namespace nerio::app {

namespace {

// The orb's colours in a tray-sized picture, drawn rather than read from a
// file so the icon never goes missing.
QIcon icone_neria() {
  QPixmap p(64, 64);
  p.fill(Qt::transparent);
  QPainter peintre(&p);
  peintre.setRenderHint(QPainter::Antialiasing);
  QRadialGradient degrade(QPointF(26, 24), 34);
  degrade.setColorAt(0, Palette::cyan);
  degrade.setColorAt(1, Palette::purple);
  peintre.setBrush(degrade);
  peintre.setPen(QPen(Palette::pure_white, 2));
  peintre.drawEllipse(QRectF(4, 4, 56, 56));
  peintre.setPen(Palette::pure_white);
  QFont f = peintre.font();
  f.setBold(true);
  f.setPixelSize(34);
  peintre.setFont(f);
  peintre.drawText(QRectF(4, 4, 56, 56), Qt::AlignCenter, QStringLiteral("N"));
  return QIcon(p);
}

}  // namespace

ZoneNotification::ZoneNotification(QObject* parent) : QObject(parent), menu_(new QMenu) {
  menu_->setObjectName(QStringLiteral("menu_zone"));
  struct Entree {
    const char* nom;
    QString texte;
    void (ZoneNotification::*signal)();
  };
  for (const Entree& e :
       {Entree{"action_afficher", QStringLiteral("Afficher / Masquer"), &ZoneNotification::afficher_masquer},
        Entree{"action_parler", QStringLiteral("Parler"), &ZoneNotification::parler},
        Entree{"action_arreter_voix", QStringLiteral("Arrêter la voix"), &ZoneNotification::arreter_voix},
        Entree{"action_quitter", QStringLiteral("Quitter"), &ZoneNotification::quitter}}) {
    if (e.signal == &ZoneNotification::quitter) menu_->addSeparator();
    QAction* a = menu_->addAction(e.texte);
    a->setObjectName(QString::fromLatin1(e.nom));
    connect(a, &QAction::triggered, this, e.signal);
  }
}

ZoneNotification::~ZoneNotification() {
  delete icone_;
  delete menu_;  // a menu has no parent widget to take it
}

bool ZoneNotification::disponible() {
  return zone_disponible();
}

QString ZoneNotification::raison_absence() {
  return raison_absence_zone();
}

bool ZoneNotification::montrer() {
  if (!disponible()) return false;
  if (icone_ == nullptr) {
    icone_ = new QSystemTrayIcon(icone_neria());
    icone_->setToolTip(QStringLiteral("Neria"));
    icone_->setContextMenu(menu_);
    connect(icone_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
      if (r == QSystemTrayIcon::Trigger) emit afficher_masquer();
    });
  }
  icone_->show();
  return true;
}

bool ZoneNotification::notifier(const QString& titre, const QString& texte) {
  if (icone_ == nullptr || !icone_->isVisible()) return false;
  icone_->showMessage(titre, texte, QSystemTrayIcon::Information);
  return true;
}

}  // namespace nerio::app
