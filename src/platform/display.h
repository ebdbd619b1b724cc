#pragma once
// Whether a window can be shown at all.

namespace nerio::platform {

// False where windows need a display server and none is named in the
// environment (DISPLAY, WAYLAND_DISPLAY, or a Qt platform chosen by hand);
// true on systems whose desktop is always there.
bool affichage_disponible();

}  // namespace nerio::platform
