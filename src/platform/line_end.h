#pragma once
// How the system's text files end their lines.
#include <string_view>

namespace nerio::platform {

// "\r\n" on Windows, "\n" elsewhere.
std::string_view fin_de_ligne_du_systeme();

}  // namespace nerio::platform
