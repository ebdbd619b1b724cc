#include "core/app_paths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "core/langues.h"
#include "core/path_text.h"
#include "platform/backup_folders.h"
#include "testkit/env.h"
#include "testkit/temp_dir.h"

namespace nerio {
namespace {

TEST(Chemins, mode_source_et_mode_package) {
  const AppPaths s = chemins_depuis_source("/src/neria");
  EXPECT_EQ(s.app_home, std::filesystem::path("/src/neria"));
  EXPECT_EQ(s.data_dir, std::filesystem::path("/src/neria/.nerio_data"));
  EXPECT_EQ(s.private_dir, std::filesystem::path("/src/neria/.private"));
  EXPECT_EQ(s.config_file(), std::filesystem::path("/src/neria/.nerio_data/config.json"));
  EXPECT_EQ(s.env_file, std::filesystem::path("/src/neria/.env"));
  const AppPaths p = chemins_depuis_home("/home/u/.local/share/Neria", "/opt/neria");
  EXPECT_EQ(p.data_dir, std::filesystem::path("/home/u/.local/share/Neria/data"));
  EXPECT_EQ(p.private_dir, std::filesystem::path("/home/u/.local/share/Neria/private"));
  EXPECT_EQ(p.images_dir(), std::filesystem::path("/opt/neria/images"));
  // The user's keys, never among the installed program's files.
  EXPECT_EQ(p.env_file, std::filesystem::path("/home/u/.local/share/Neria/.env"));
}

// The packaged program keeps its data in the per-user data folder the system
// names, else under the home folder; the folder names may hold any character.
TEST(Chemins, package_suit_le_dossier_de_donnees_puis_le_dossier_personnel) {
  test::TempDir d;
  const std::filesystem::path donnees = d / "données 100% à moi";
#ifdef _WIN32
  const char* variable_donnees = "LOCALAPPDATA";
  const char* variable_maison = "USERPROFILE";
  const std::filesystem::path sous_maison = d.path();
#else
  const char* variable_donnees = "XDG_DATA_HOME";
  const char* variable_maison = "HOME";
  const std::filesystem::path sous_maison = d / ".local" / "share";
#endif
  {
    test::VariableEnv v(variable_donnees, utf8(donnees));
    EXPECT_EQ(determiner_chemins(true).data_dir, donnees / "Neria" / "data");
  }
  test::VariableEnv v(variable_donnees, nullptr);
  test::VariableEnv m(variable_maison, utf8(d.path()));
  EXPECT_EQ(determiner_chemins(true).private_dir, sous_maison / "Neria" / "private");
}

#ifndef _WIN32
// A relative XDG_DATA_HOME is ignored, as the XDG rules say (never a folder
// under wherever the program was started); with no usable HOME either, the
// start stops with a clear error instead of using "/".
TEST(Chemins, xdg_relatif_ignore_et_sans_home_une_erreur_claire) {
  test::TempDir d;
  {
    test::VariableEnv x("XDG_DATA_HOME", "rel");
    test::VariableEnv m("HOME", utf8(d.path()));
    EXPECT_EQ(determiner_chemins(true).data_dir, d / ".local" / "share" / "Neria" / "data");
  }
  for (const char* maison : {static_cast<const char*>(nullptr), "", "pas/absolu"}) {
    test::VariableEnv x("XDG_DATA_HOME", "rel");
    test::VariableEnv m("HOME", maison);
    try {
      const AppPaths p = determiner_chemins(true);
      ADD_FAILURE() << "no error: " << p.data_dir;
    } catch (const std::runtime_error& e) {
      EXPECT_THAT(e.what(), testing::HasSubstr("HOME n'est pas défini")) << (maison ? maison : "(unset)");
    }
    EXPECT_EQ(platform::dossiers_sauvegarde_par_defaut(d.path()).sauvegarde, "");
  }
}
#endif

TEST(Chemins, dossier_impossible_a_creer_nomme_le_chemin) {
  test::TempDir d;
  std::ofstream(d / "fichier") << "x";
  const AppPaths p = chemins_depuis_source(d / "fichier");
  try {
    creer_dossiers(p);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find((d / "fichier" / ".nerio_data").string()), std::string::npos)
        << e.what();
  }
  const AppPaths ok = chemins_depuis_source(d / "a" / "b");
  creer_dossiers(ok);
  creer_dossiers(ok);  // existing folders are fine
  EXPECT_TRUE(std::filesystem::is_directory(ok.private_dir));
}

TEST(Langues, les_trois_recherches) {
  EXPECT_EQ(LANGUES_PAR_CODE().size(), 6u);
  struct Cas {
    const char* code;
    const char* nom;
    const char* locale;
  } cas[] = {{"fr", "Français", "fr-FR"},
             {"de", "Deutsch", "de-DE"},
             {"it", "Italiano", "it-IT"},
             {"xx", "Français", "fr-FR"},
             {"", "Français", "fr-FR"}};
  for (const auto& c : cas) {
    EXPECT_EQ(nom_pour_code(c.code), c.nom);
    EXPECT_EQ(locale_pour_code(c.code), c.locale);
  }
  EXPECT_EQ(langue_pour_nom("Polski"), std::make_pair(std::string("pl"), std::string("pl-PL")));
  EXPECT_EQ(langue_pour_nom("Klingon"), std::make_pair(std::string("fr"), std::string("fr-FR")));
}

}  // namespace
}  // namespace nerio
