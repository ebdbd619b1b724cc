// The settings' text of a key combination, read and written back.
#include <gtest/gtest.h>

#include "platform/raccourci.h"

namespace nerio::platform {
namespace {

// Checks reading and writing back together: " alt + ctrl + espace " loses its blanks and comes
// back as "Ctrl+Alt+Espace", with 0x20 as the code on both systems.
TEST(Combinaison, les_textes_des_reglages_donnent_touche_modificateurs_et_codes_des_deux_systemes) {
  struct Cas {
    const char* texte;
    const char* relu;
    unsigned mods;
    // The X keysym of a letter is its lower case and the Windows code its upper case, so Super+k
    // gives 'k' here and 'K' in vk.
    std::uint32_t keysym;
    std::uint16_t vk;
  };
  for (const Cas& c : {
           Cas{"Ctrl+Alt+Espace", "Ctrl+Alt+Espace", mod_ctrl | mod_alt, 0x20, 0x20},
           Cas{" alt + ctrl + espace ", "Ctrl+Alt+Espace", mod_ctrl | mod_alt, 0x20, 0x20},
           Cas{"Super+k", "Super+K", mod_super, 'k', 'K'},
           Cas{"Ctrl+Maj+F12", "Ctrl+Maj+F12", mod_ctrl | mod_maj, 0xffc9, 0x7b},
           Cas{"CTRL+ENTRéE", "Ctrl+Entrée", mod_ctrl, 0xff0d, 0x0d},
           Cas{"Alt+7", "Alt+7", mod_alt, '7', '7'},
       }) {
    const auto r = lire_combinaison(c.texte);
    ASSERT_TRUE(r) << c.texte;
    EXPECT_EQ(texte_combinaison(*r), c.relu);
    EXPECT_EQ(r->modificateurs, c.mods) << c.texte;
    EXPECT_EQ(r->keysym, c.keysym) << c.texte;
    EXPECT_EQ(r->code_virtuel, c.vk) << c.texte;
  }
}

TEST(Combinaison, vide_inconnu_repete_ou_sans_ctrl_alt_super_ne_donne_rien) {
  // Maj alone is not enough of a modifier, a repeated one is refused, and key names must match
  // whole: "Espaces" and "AB" are not keys.
  for (const char* texte : {"", "Espace", "Maj+A", "Ctrl+", "Ctrl+Ctrl+A", "Ctrl+Hyper+A", "Ctrl+Alt+Espaces",
                            "Ctrl+AB", "+A", "Ctrl+Alt+F25"})
    EXPECT_FALSE(lire_combinaison(texte)) << texte;
}

}  // namespace
}  // namespace nerio::platform
