#include "auth/json_borne.h"

namespace nerio::auth {

std::optional<nlohmann::ordered_json> lire_json(std::string_view texte, int profondeur_max) {
  // Counted before parsing, outside strings, so the parser never recurses deeper.
  int profondeur = 0;
  bool chaine = false, echappe = false;
  for (const char c : texte) {
    if (chaine) {
      if (echappe)
        echappe = false;
      else if (c == '\\')
        echappe = true;
      else if (c == '"')
        chaine = false;
    } else if (c == '"') {
      chaine = true;
    } else if (c == '{' || c == '[') {
      if (++profondeur > profondeur_max) return std::nullopt;
    } else if (c == '}' || c == ']') {
      --profondeur;
    }
  }
  auto j = nlohmann::ordered_json::parse(texte, nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

}  // namespace nerio::auth
