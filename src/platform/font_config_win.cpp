#include "platform/font_config.h"

namespace nerio::platform {

void charger_config_polices() {}
void attendre_config_polices() {}

}  // namespace nerio::platform
