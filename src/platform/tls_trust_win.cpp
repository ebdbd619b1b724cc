#include "platform/tls_trust.h"

namespace nerio::platform {

bool certificats_du_systeme() {
  return true;
}

}  // namespace nerio::platform
