#include "core/version.h"
namespace nerio {
const char* version() {
  return NERIA_VERSION;
}
}  // namespace nerio
