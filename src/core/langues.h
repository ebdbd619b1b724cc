#pragma once
// The six languages offered: display name, voice code, recognition locale.
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace nerio {

struct Langue {
  std::string_view nom;
  std::string_view code;
  std::string_view locale;
};

inline constexpr std::array<Langue, 6> LANGUES{{
    {"Français", "fr", "fr-FR"},
    {"English", "en", "en-US"},
    {"Español", "es", "es-ES"},
    {"Deutsch", "de", "de-DE"},
    {"Polski", "pl", "pl-PL"},
    {"Italiano", "it", "it-IT"},
}};

// Voice code -> recognition locale, derived from LANGUES.
const std::map<std::string, std::string, std::less<>>& LANGUES_PAR_CODE();

// First display name whose code is `code`, else "Français".
std::string nom_pour_code(std::string_view code);
// Recognition locale of a code, else "fr-FR".
std::string locale_pour_code(std::string_view code);
// (code, locale) of a display name, else ("fr", "fr-FR").
std::pair<std::string, std::string> langue_pour_nom(std::string_view nom);

}  // namespace nerio
