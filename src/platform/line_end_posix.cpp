#include "platform/line_end.h"

namespace nerio::platform {

std::string_view fin_de_ligne_du_systeme() {
  return "\n";
}

}  // namespace nerio::platform
