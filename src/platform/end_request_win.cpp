#include "platform/end_request.h"

namespace nerio::platform {

int descripteur_fin_demandee() {
  return -1;  // the session's end arrives as WM_CLOSE / WM_ENDSESSION
}

}  // namespace nerio::platform
