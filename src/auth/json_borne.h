#pragma once
// JSON from files and the network, refused when nested deeper than the
// program's one bound (PROFONDEUR_JSON_MAX, core/json_file.h).
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace nerio::auth {

// The document, or nothing when it is not JSON or is nested too deep.
std::optional<nlohmann::ordered_json> lire_json(std::string_view texte);

}  // namespace nerio::auth
