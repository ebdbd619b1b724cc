#include "platform/display.h"

#include "platform/environment.h"

namespace nerio::platform {

bool affichage_disponible() {
#if defined(__linux__) || defined(__FreeBSD__)
  for (const char* nom : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const auto v = lire_env(nom);
    if (v && !v->empty()) return true;
  }
  return false;
#else
  return true;  // macOS: the window server is part of every session
#endif
}

}  // namespace nerio::platform
