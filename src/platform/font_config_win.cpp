#include "platform/font_config.h"

namespace nerio::platform {

void charger_config_polices() {}
void attendre_config_polices() {}
std::vector<std::string> fichiers_police(const std::string&, const std::string&) {
  return {};
}

}  // namespace nerio::platform
