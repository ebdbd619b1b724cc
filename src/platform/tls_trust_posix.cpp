#include "platform/tls_trust.h"

namespace nerio::platform {

bool certificats_du_systeme() {
  return false;
}

}  // namespace nerio::platform
