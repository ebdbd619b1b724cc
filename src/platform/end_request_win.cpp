#include "platform/end_request.h"
#include "platform/windows_h.h"

namespace nerio::platform {

int descripteur_fin_demandee() {
  return -1;  // the session's end arrives as window messages
}

bool message_fin_de_session(const void* message) {
  if (message == nullptr) return false;
  const auto* m = static_cast<const MSG*>(message);
  // wParam FALSE: another program refused and the session goes on.
  return m->message == WM_ENDSESSION && m->wParam != FALSE;
}

}  // namespace nerio::platform
