#include "core/langues.h"

namespace nerio {

const std::map<std::string, std::string, std::less<>>& LANGUES_PAR_CODE() {
  static const auto* table = [] {
    auto* t = new std::map<std::string, std::string, std::less<>>;
    for (const auto& l : LANGUES) t->emplace(std::string(l.code), std::string(l.locale));
    return t;
  }();
  return *table;
}

std::string nom_pour_code(std::string_view code) {
  for (const auto& l : LANGUES) {
    if (l.code == code) return std::string(l.nom);
  }
  return "Français";
}

std::string locale_pour_code(std::string_view code) {
  const auto& t = LANGUES_PAR_CODE();
  const auto it = t.find(code);
  return it == t.end() ? "fr-FR" : it->second;
}

std::pair<std::string, std::string> langue_pour_nom(std::string_view nom) {
  for (const auto& l : LANGUES) {
    if (l.nom == nom) return {std::string(l.code), std::string(l.locale)};
  }
  return {"fr", "fr-FR"};
}

}  // namespace nerio
