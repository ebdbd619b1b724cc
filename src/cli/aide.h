#pragma once
// The text of --help: the options, then every key --set accepts with the
// values it takes and its default, then where this program reads the keys.
#include <string>

#include "core/app_paths.h"

namespace nerio::cli {

std::string texte_aide();
std::string emplacement_des_cles(const AppPaths& chemins);

}  // namespace nerio::cli
