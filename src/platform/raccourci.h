#pragma once
// A key combination as the settings write it ("Ctrl+Alt+Espace") and as the
// systems' keyboards name its key (an X keysym, a Windows virtual-key code).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nerio::platform {

enum Modificateur : unsigned {
  mod_ctrl = 1U << 0U,
  mod_alt = 1U << 1U,
  mod_maj = 1U << 2U,
  mod_super = 1U << 3U,
};

struct Combinaison {
  unsigned modificateurs = 0;      // Modificateur bits
  std::string touche;              // its name as written: "Espace", "F9", "K"
  std::uint32_t keysym = 0;        // the X keysym of the unshifted key
  std::uint16_t code_virtuel = 0;  // the Windows VK_ code
  bool operator==(const Combinaison&) const = default;
};

// "Ctrl+Alt+Espace" (any case, blanks around the parts) -> the combination;
// nothing for an empty text, an unknown key name, a repeated part or a key
// alone: a global key without Ctrl, Alt or Super would be taken from every
// program the user types in.
std::optional<Combinaison> lire_combinaison(std::string_view texte);

// The settings' form: modifiers in the order Ctrl, Alt, Maj, Super, then the key.
std::string texte_combinaison(const Combinaison& c);

// The combination of a key name and modifiers, checked like lire_combinaison.
std::optional<Combinaison> combinaison(unsigned modificateurs, std::string_view touche);

}  // namespace nerio::platform
