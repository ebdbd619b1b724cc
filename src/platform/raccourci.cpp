#include "platform/raccourci.h"

#include "platform/raccourci_global.h"

#include <array>
#include <cctype>
#include <vector>

namespace nerio::platform {

namespace {

struct Touche {
  std::string nom;
  std::uint32_t keysym;
  std::uint16_t vk;
};

// Keys a global combination may end with; the names are the settings' own.
const std::vector<Touche>& TOUCHES() {
  static const auto* table = [] {
    auto* t = new std::vector<Touche>{
        {"Espace", 0x20, 0x20},      {"Entrée", 0xff0d, 0x0d},   {"Tab", 0xff09, 0x09},
        {"Inser", 0xff63, 0x2d},     {"Suppr", 0xffff, 0x2e},    {"Début", 0xff50, 0x24},
        {"Fin", 0xff57, 0x23},       {"PagePréc", 0xff55, 0x21}, {"PageSuiv", 0xff56, 0x22},
        {"Gauche", 0xff51, 0x25},    {"Haut", 0xff52, 0x26},     {"Droite", 0xff53, 0x27},
        {"Bas", 0xff54, 0x28},       {"Pause", 0xff13, 0x13},    {"ArrêtDéfil", 0xff14, 0x91},
        {"ImprÉcran", 0xff61, 0x2c},
    };
    for (char c = 'A'; c <= 'Z'; ++c)
      t->push_back(
          {std::string(1, c), static_cast<std::uint32_t>(c - 'A' + 'a'), static_cast<std::uint16_t>(c)});
    for (char c = '0'; c <= '9'; ++c)
      t->push_back({std::string(1, c), static_cast<std::uint32_t>(c), static_cast<std::uint16_t>(c)});
    for (int n = 1; n <= 24; ++n)
      t->push_back({"F" + std::to_string(n), static_cast<std::uint32_t>(0xffbe + n - 1),
                    static_cast<std::uint16_t>(0x70 + n - 1)});
    return t;
  }();
  return *table;
}

struct NomModificateur {
  std::string_view nom;
  Modificateur bit;
};
constexpr std::array<NomModificateur, 4> MODIFICATEURS{{
    {"Ctrl", mod_ctrl},
    {"Alt", mod_alt},
    {"Maj", mod_maj},
    {"Super", mod_super},
}};

// ASCII case only: the accented names are compared as written, in any case
// of their ASCII letters ("entrée", "ENTRéE").
bool meme_nom(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string_view sans_blancs(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<Combinaison> combinaison(unsigned modificateurs, std::string_view touche) {
  if ((modificateurs & (mod_ctrl | mod_alt | mod_super)) == 0) return std::nullopt;
  for (const Touche& t : TOUCHES()) {
    if (meme_nom(t.nom, touche)) return Combinaison{modificateurs, t.nom, t.keysym, t.vk};
  }
  return std::nullopt;
}

std::optional<Combinaison> lire_combinaison(std::string_view texte) {
  unsigned mods = 0;
  std::string_view reste = texte;
  for (;;) {
    const std::size_t plus = reste.find('+');
    const std::string_view partie = sans_blancs(reste.substr(0, plus));
    if (plus == std::string_view::npos) return combinaison(mods, partie);
    bool connu = false;
    for (const auto& m : MODIFICATEURS) {
      if (!meme_nom(m.nom, partie)) continue;
      if ((mods & m.bit) != 0) return std::nullopt;
      mods |= m.bit;
      connu = true;
    }
    if (!connu) return std::nullopt;
    reste.remove_prefix(plus + 1);
  }
}

std::string texte_combinaison(const Combinaison& c) {
  std::string out;
  for (const auto& m : MODIFICATEURS) {
    if ((c.modificateurs & m.bit) == 0) continue;
    out += m.nom;
    out += '+';
  }
  return out + c.touche;
}

std::string raison_prise(const Combinaison& c) {
  return texte_combinaison(c) + " est déjà pris par un autre programme : choisis une autre combinaison.";
}

}  // namespace nerio::platform
