#include "core/text.h"

#include <gtest/gtest.h>

#include <random>

namespace nerio::text {
namespace {

TEST(Texte, longueurs_et_coupes_en_points_de_code) {
  EXPECT_EQ(longueur("é😀a"), 3u);
  EXPECT_EQ(couper("é😀a", 2), "é😀");
  EXPECT_EQ(couper("abc", 10), "abc");
  EXPECT_EQ(longueur("\xff\xfe"), 2u);  // invalid bytes count one each
  EXPECT_EQ(couper("a\xe2\x82", 2), "a\xe2");
}

TEST(Texte, minuscules_unicode_et_octets_invalides_gardes) {
  struct Cas {
    const char* entree;
    const char* sortie;
  } cas[] = {{"ÉCOLE", "école"},
             {"ÇA VA", "ça va"},
             {"ÀÂÔÛÎÏ", "àâôûîï"},
             {"ΣΟΦΙΑ", "σοφια"},
             {"<SCRIPT", "<script"},
             {"A\xff"
              "B",
              "a\xff"
              "b"},
             {"", ""}};
  for (const auto& c : cas) EXPECT_EQ(minuscules(c.entree), c.sortie) << c.entree;
  EXPECT_EQ(majuscules("youtube é"), "YOUTUBE É");
}

TEST(Texte, blancs_unicode_retires_aux_deux_bouts) {
  struct Cas {
    const char* entree;
    const char* sortie;
  } cas[] = {{"  a b  ", "a b"}, {"\t\n\r a\u00a0", "a"}, {"\u2003\u3000x\u2028", "x"},
             {"   ", ""},        {"\xff ", "\xff"},       {"é", "é"}};
  for (const auto& c : cas) EXPECT_EQ(sans_blancs(c.entree), c.sortie) << c.entree;
}

TEST(Texte, mot_entier_entre_deux_caracteres_qui_ne_sont_ni_lettre_ni_chiffre) {
  const struct {
    const char* texte;
    const char* mot;
    bool attendu;
  } cas[] = {
      {"oui", "oui", true},
      {"oui!", "oui", true},
      {"d'accord, oui.", "oui", true},
      {"oui-oui", "oui", true},
      {"« oui »", "oui", true},
      {"ah ouais oui", "oui", true},  // a later occurrence counts
      {"je veux des nouilles", "oui", false},
      {"parle-moi de louis xiv", "oui", false},
      {"ouiii", "oui", false},
      {"oui2", "oui", false},
      {"2oui", "oui", false},
      {"éoui", "oui", false},         // a letter of two bytes before
      {"ouié", "oui", false},         // and after
      {"ouiπ", "oui", false},         // any script's letters
      {"oui\xcc\x81", "oui", false},  // a combining accent belongs to the word
      {"oui😀", "oui", true},
      {"\xff"
       "oui\x80",
       "oui", true},  // stray bytes are not letters
      {"je confirme", "confirme", true},
      {"confirmez", "confirme", false},
      {"", "oui", false},
      {"oui", "", false},
  };
  for (const auto& c : cas) EXPECT_EQ(text::contient_mot(c.texte, c.mot), c.attendu) << c.texte;
}

TEST(Texte, mots_coupes_a_tout_ce_qui_n_est_ni_lettre_ni_chiffre) {
  const struct {
    const char* texte;
    std::vector<std::string> attendu;
  } cas[] = {
      {"", {}},
      {" ,;! ", {}},
      {"qu'est-ce", {"qu", "est", "ce"}},
      {"  Ça   va ?", {"Ça", "va"}},
      {"m\u2019ennuie 3h", {"m", "ennuie", "3h"}},
      {"e\u0301te\u0301", {"e\u0301te\u0301"}},  // a combining accent stays in its word
      {"a\xff\x62", {"a", "b"}},                 // an invalid byte (then "b") is no letter
      {"fin.", {"fin"}},
  };
  for (const auto& c : cas) EXPECT_EQ(text::mots(c.texte), c.attendu) << c.texte;
}

TEST(Texte, octets_au_hasard_ne_cassent_rien) {
  std::mt19937 gen(42);
  std::string s(10000, '\0');
  for (char& ch : s) ch = static_cast<char>(gen());
  const std::string m = minuscules(s);
  EXPECT_FALSE(sans_blancs(m).empty());
  EXPECT_LE(longueur(couper(s, 500)), 500u);
  EXPECT_EQ(encoder(decoder("aé😀")), "aé😀");
}

// What a peer sends, before a terminal or a label shows it: whatever would
// act (controls, escape sequences, bidi controls) is written out; lines,
// tabs, emoji sequences and accents stay; the result has nothing left to act.
TEST(Texte, pour_affichage_ecrit_ce_qui_agirait_et_garde_le_reste) {
  const struct {
    std::string entree;
    std::string sortie;
  } cas[] = {
      {"ligne 1\nligne 2\tfin", "ligne 1\nligne 2\tfin"},
      {"a\r\nb", "a\nb"},
      {"a\rb", "a\\u{000D}b"},
      {"\x1b[2Jvide", "\\u{001B}[2Jvide"},
      {std::string("nul\0ici", 7), "nul\\u{0000}ici"},
      {"\u202Eenilno", "\\u{202E}enilno"},
      {"\u2066isolé\u2069", "\\u{2066}isolé\\u{2069}"},
      {"\u200Fmarque", "\\u{200F}marque"},
      {"\xC2\x9B"
       "31m",
       "\\u{009B}31m"},  // the one-byte CSI of C1
      {"famille 👨\u200D👩\u200D👧 ⚙️ é", "famille 👨\u200D👩\u200D👧 ⚙️ é"},
      {"a\\b", "a\\b"},  // a backslash is only a backslash
      {"\xff", "\\x{FF}"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(pour_affichage(c.entree), c.sortie) << echapper_controles(c.entree);
    EXPECT_EQ(pour_affichage(pour_affichage(c.entree)), pour_affichage(c.entree));  // shown once is shown
  }
}

}  // namespace
}  // namespace nerio::text
