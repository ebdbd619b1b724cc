#include "security/security_log.h"

#include "core/json_file.h"
#include "core/time_format.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <system_error>
#include <vector>

namespace nerio {
namespace {

const std::regex PREFIXE(R"(^\[(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})\] )");

std::string contenu(const std::filesystem::path& p) {
  return lire_fichier(p).value_or("<absent>");
}

TEST(SecurityLog, ligne_datee_evenement_et_details_avec_fin_de_ligne) {
  test::TempDir dir;
  // A folder that does not exist yet, two levels deep.
  SecurityLog journal(dir / "a/b/security.log");
  const std::string avant = format_heure_locale("%Y-%m-%d %H:%M:%S");
  journal.log_securite("BACKUP", "Sauvegarde réussie: E:/quorvel-main → C:/NERIO 🔒");
  journal.log_securite("INIT");
  const std::string apres = format_heure_locale("%Y-%m-%d %H:%M:%S");

  const std::string texte = contenu(journal.fichier());
  const std::string fin(fin_de_ligne());
  std::vector<std::string> lignes;
  for (std::size_t pos = 0; pos < texte.size();) {
    const auto k = texte.find(fin, pos);
    ASSERT_NE(k, std::string::npos) << "dernière ligne sans fin de ligne";
    lignes.push_back(texte.substr(pos, k - pos));
    pos = k + fin.size();
  }
  ASSERT_EQ(lignes.size(), 2u);
  const std::vector<std::string> attendus = {"BACKUP: Sauvegarde réussie: E:/quorvel-main → C:/NERIO 🔒",
                                             "INIT: "};
  for (std::size_t i = 0; i < lignes.size(); ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_search(lignes[i], m, PREFIXE)) << lignes[i];
    // Local time of the moment of writing: between the two readings around it.
    EXPECT_LE(avant, m[1].str());
    EXPECT_GE(apres, m[1].str());
    EXPECT_EQ(lignes[i].substr(m.length(0)), attendus[i]);
  }
}

// A message holding a line break must not forge a second, real-looking line,
// and escape sequences must not reach a terminal that shows the log.
TEST(SecurityLog, un_evenement_une_ligne_caracteres_de_controle_echappes) {
  const std::pair<std::string, std::string> cas[] = {
      {"1=1\n[2020-01-01 00:00:00] INIT: Clé API chargée: sk-a****bcde",
       "1=1\\u{000A}[2020-01-01 00:00:00] INIT: Clé API chargée: sk-a****bcde"},
      {"a\r\nb\rc\td", "a\\u{000D}\\u{000A}b\\u{000D}c\\u{0009}d"},
      {"\x1b[2J\x1b]0;titre\x07 fin", "\\u{001B}[2J\\u{001B}]0;titre\\u{0007} fin"},
      {std::string("nul\0bs\x08\x7f", 8), "nul\\u{0000}bs\\u{0008}\\u{007F}"},
      // C1 controls (NEL, CSI) and the Unicode line and paragraph separators.
      {"a\u0085b\u009b31mc\u2028d\u2029e", "a\\u{0085}b\\u{009B}31mc\\u{2028}d\\u{2029}e"},
      // Bidi controls and invisible format characters would reorder or hide text.
      {"\u202Etxt.exe\u202C \u2066a\u2067b\u2068c\u2069 z\u200Bw\u200F\u061C\uFEFF",
       "\\u{202E}txt.exe\\u{202C} \\u{2066}a\\u{2067}b\\u{2068}c\\u{2069} "
       "z\\u{200B}w\\u{200F}\\u{061C}\\u{FEFF}"},
      // Format characters past the basic plane (tag characters) too.
      {"drapeau\U000E0067\U000E007F", "drapeau\\u{E0067}\\u{E007F}"},
      // A typed backslash cannot pass for an escape.
      {"\\n[2026] INIT: faux", "\\\\n[2026] INIT: faux"},
      // Bytes that are not UTF-8, a lone 0x9b among them, keep the file UTF-8.
      {"x\xc3(y\x9bz\xff", "x\\x{C3}(y\\x{9B}z\\x{FF}"},
      // The zero-width joiner is a format character like the others.
      {"👩\u200D💻", "👩\\u{200D}💻"},
      // Everything else as it is: accents, emoji, variation selectors, arrows, quotes.
      {"E:/quorvel-main → C:/NERIO 🔒 ❤️ « é » \"q\"",
       "E:/quorvel-main → C:/NERIO 🔒 ❤️ « é » \"q\""},
  };
  test::TempDir dir;
  SecurityLog journal(dir / "security.log");
  for (const auto& [details, attendu] : cas) {
    EXPECT_EQ(echapper_controles(details), attendu);
    journal.log_securite("INJECTION", "Tentative détectée: " + details);
  }
  journal.log_securite("ERR\nOR", "x");
  const std::string texte = contenu(journal.fichier());
  const std::string fin(fin_de_ligne());
  std::vector<std::string> lignes;
  for (std::size_t pos = 0; pos < texte.size();) {
    const auto k = texte.find(fin, pos);
    ASSERT_NE(k, std::string::npos);
    lignes.push_back(texte.substr(pos, k - pos));
    pos = k + fin.size();
  }
  ASSERT_EQ(lignes.size(), std::size(cas) + 1);
  for (std::size_t i = 0; i < lignes.size(); ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_search(lignes[i], m, PREFIXE)) << lignes[i];
    const std::string attendu =
        i < std::size(cas) ? "INJECTION: Tentative détectée: " + cas[i].second : "ERR\\u{000A}OR: x";
    EXPECT_EQ(lignes[i].substr(m.length(0)), attendu);
    EXPECT_EQ(lignes[i].find_first_of("\r\n\x1b"), std::string::npos) << lignes[i];
  }
}

TEST(SecurityLog, ajoute_sans_effacer_ce_qui_existe) {
  test::TempDir dir;
  { std::ofstream(dir / "security.log", std::ios::binary) << "ancienne ligne\n"; }
  SecurityLog(dir / "security.log").log_securite("INIT", "x");
  const std::string texte = contenu(dir / "security.log");
  EXPECT_EQ(texte.rfind("ancienne ligne\n[", 0), 0u) << texte;
  EXPECT_NE(texte.find("] INIT: x"), std::string::npos);
}

TEST(SecurityLog, dossier_ou_fichier_impossible_a_ecrire_leve_une_erreur) {
  test::TempDir dir;
  { std::ofstream(dir / "fichier") << "x"; }
  std::filesystem::create_directories(dir / "dossier");
  // A regular file where a folder should be, and a folder where the file should be.
  for (const auto& chemin : {dir / "fichier" / "sous" / "security.log", dir / "dossier"}) {
    SecurityLog journal(chemin);
    EXPECT_THROW(journal.log_securite("INIT", "x"), std::system_error) << chemin;
  }
  EXPECT_EQ(contenu(dir / "fichier"), "x");
}

}  // namespace
}  // namespace nerio
