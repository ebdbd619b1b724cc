#include "platform/display.h"

namespace nerio::platform {

bool affichage_disponible() {
  return true;
}

}  // namespace nerio::platform
