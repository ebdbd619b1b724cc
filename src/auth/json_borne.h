#pragma once
// JSON from files and the network, refused when nested deeper than a bound
// (a deep document would exhaust the parser's stack).
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace nerio::auth {

inline constexpr int PROFONDEUR_MAX = 32;

// The document, or nothing when it is not JSON or is nested too deep.
std::optional<nlohmann::ordered_json> lire_json(std::string_view texte, int profondeur_max = PROFONDEUR_MAX);

}  // namespace nerio::auth
