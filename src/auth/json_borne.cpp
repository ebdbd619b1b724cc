#include "auth/json_borne.h"

#include "core/json_file.h"

namespace nerio::auth {

std::optional<nlohmann::ordered_json> lire_json(std::string_view texte) {
  auto j = analyser_json(texte);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

}  // namespace nerio::auth
