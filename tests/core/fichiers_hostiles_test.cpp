// State files that are not what they should be: malformed, past their cap, or
// a pipe or a link in their place. Read at once as malformed, never blocking,
// and kept aside before anything replaces them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>

#include "core/dotenv.h"
#include "core/json_file.h"
#include "core/mise_de_cote.h"
#include "core/plafonds.h"
#include "core/settings.h"
#include "testkit/console.h"
#include "testkit/hostiles.h"
#include "testkit/temp_dir.h"

namespace nerio {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Horloge = std::chrono::steady_clock;

class EcouteMiseDeCote {
 public:
  EcouteMiseDeCote() {
    ecouter_mises_de_cote([this](const fs::path& f, const fs::path& c) { vues.emplace_back(f, c); });
  }
  ~EcouteMiseDeCote() { ecouter_mises_de_cote({}); }
  std::vector<std::pair<fs::path, fs::path>> vues;
};

TEST(FichiersHostiles, reglages_lus_comme_defauts_puis_mis_de_cote_a_la_premiere_modification) {
  // Not the defaults: a file read despite its cap would show it.
  Valeur autre = config_par_defaut();
  autre["volume"] = 0.3;
  autre["langue"] = "de";
  const std::string valide = config_en_texte(autre);
  for (const auto& c : test::cas_hostiles()) {
    SCOPED_TRACE(c.nom);
    test::TempDir dir;
    const fs::path fichier = dir / "config.json";
    const std::string octets = test::poser_hostile(fichier, c.sorte, valide, PLAFOND_REGLAGES);
    const auto debut = Horloge::now();
    EXPECT_EQ(load_config(fichier), config_par_defaut());
    Settings s(fichier);
    EXPECT_LT(Horloge::now() - debut, 1s);
    EXPECT_TRUE(test::mis_de_cote(fichier).empty());  // reading alone keeps it where it is

    EcouteMiseDeCote ecoute;
    test::ConsoleCapturee console;
    ASSERT_TRUE(s.modifier_config("volume", Valeur(0.5)));
    const auto copies = test::mis_de_cote(fichier);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(test::meme_chose(copies[0], c.sorte, octets));
    // std::regex: GoogleTest's own on Windows knows no classes or counts.
    const std::string nom = copies[0].filename().string();
    EXPECT_TRUE(std::regex_match(nom, std::regex(R"(config\.json\.illisible-\d{8}-\d{6})"))) << nom;
    ASSERT_EQ(ecoute.vues.size(), 1u);
    EXPECT_EQ(ecoute.vues[0], std::make_pair(fichier, copies[0]));
    EXPECT_THAT(console.texte(), testing::HasSubstr("config.json illisible, mis de côté: "));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(fichier)));
    EXPECT_EQ(load_config(fichier).at("volume"), 0.5);
  }
}

// A valid file is never put aside, and a second fault in the same second
// keeps both copies.
TEST(FichiersHostiles, un_fichier_sain_reste_et_deux_copies_ne_s_ecrasent_pas) {
  test::TempDir dir;
  const fs::path fichier = dir / "config.json";
  Settings s(fichier);
  ASSERT_TRUE(s.modifier_config("volume", Valeur(0.5)));
  ASSERT_TRUE(s.modifier_config("volume", Valeur(0.6)));
  EXPECT_TRUE(test::mis_de_cote(fichier).empty());
  for (const char* faute : {"{,}", "[1,]"}) {
    std::ofstream(fichier, std::ios::binary) << faute;
    ASSERT_TRUE(s.modifier_config("volume", Valeur(0.7)));
  }
  EXPECT_EQ(test::mis_de_cote(fichier).size(), 2u);
}

// .env read at start: anything but a small regular file gives nothing, at once.
TEST(FichiersHostiles, dotenv_special_ou_trop_grand_ne_donne_rien_sans_attendre) {
  for (const auto& c : test::cas_hostiles()) {
    if (c.sorte == test::Hostile::virgule_finale || c.sorte == test::Hostile::utf8_invalide) continue;
    SCOPED_TRACE(c.nom);
    test::TempDir dir;
    test::poser_hostile(dir / ".env", c.sorte, "NERIA_TEST_HOSTILE=1\n", PLAFOND_DOTENV);
    const auto debut = Horloge::now();
    EXPECT_EQ(charger_dotenv(dir / ".env"), 0u);
    EXPECT_LT(Horloge::now() - debut, 1s);
  }
}

// The append-only files are appended only when they are regular files.
TEST(FichiersHostiles, ajout_refuse_ce_qui_n_est_pas_un_fichier) {
  for (const auto& c : test::cas_hostiles()) {
    if (c.sorte != test::Hostile::tube && c.sorte != test::Hostile::lien_zero) continue;
    SCOPED_TRACE(c.nom);
    test::TempDir dir;
    test::poser_hostile(dir / "security.log", c.sorte, "", 0);
    const auto debut = Horloge::now();
    EXPECT_THROW(ajouter_au_fichier(dir / "security.log", "ligne\n"), std::system_error);
    EXPECT_LT(Horloge::now() - debut, 1s);
  }
}

}  // namespace
}  // namespace nerio
