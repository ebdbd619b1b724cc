#include "app/systeme/presence_zone.h"

#include <QSystemTrayIcon>

namespace nerio::app {

bool zone_disponible() {
  return QSystemTrayIcon::isSystemTrayAvailable();
}

QString raison_absence_zone() {
  return QStringLiteral("Pas de zone de notification sur ce bureau : fermer la fenêtre quitte Neria.");
}

}  // namespace nerio::app
