#pragma once
// The values a setting may take beyond its type: the ranges the settings
// page's sliders offer and the texts a setting knows. A value outside them is
// refused before it reaches the file (and so the speech engine or the AI
// service's temperature).
#include <array>
#include <string_view>

namespace nerio {

struct BornesReglage {
  std::string_view cle;
  double min;
  double max;
};

inline constexpr std::array<BornesReglage, 3> BORNES_REGLAGES{{
    {"volume", 0.0, 1.0},
    {"vitesse", 100, 250},
    {"ia_creativite", 0.0, 1.0},
}};

// The bounds of `cle`, found when the program is built.
consteval BornesReglage bornes_de(std::string_view cle) {
  for (const BornesReglage& b : BORNES_REGLAGES)
    if (b.cle == cle) return b;
  throw "clé sans bornes";
}

// The lengths of answer reponse_longueur may name.
inline constexpr std::array<std::string_view, 3> LONGUEURS_REPONSE{"courte", "normale", "longue"};

// Who recognises speech, and who speaks.
inline constexpr std::array<std::string_view, 3> MODES_RECONNAISSANCE{"google", "service", "integree"};
inline constexpr std::array<std::string_view, 2> MOTEURS_VOIX{"systeme", "service"};

}  // namespace nerio
