#pragma once
// Whether this desktop has a system tray, for the window (closing into it)
// and the settings page (saying why that setting cannot apply).
#include <QString>

namespace nerio::app {

bool zone_disponible();
// Why the tray setting cannot apply here, in French.
QString raison_absence_zone();

}  // namespace nerio::app
