#pragma once
// The end of neria-cli --help: where this program reads the user's keys.
#include <string>

#include "core/app_paths.h"

namespace nerio::cli {

std::string emplacement_des_cles(const AppPaths& chemins);

}  // namespace nerio::cli
