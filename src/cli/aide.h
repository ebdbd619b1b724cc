#pragma once
// The text of --help: the options, then every key --set accepts with the
// values it takes and its default.
#include <string>

namespace nerio::cli {

std::string texte_aide();

}  // namespace nerio::cli
