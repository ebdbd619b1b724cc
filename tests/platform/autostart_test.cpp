// Start at logon: where the entry goes, its exact bytes, switching it on and
// off, and the failures the switch must report instead of showing "on".
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include "platform/autostart.h"
#include "testkit/temp_dir.h"

namespace nerio::platform {
namespace {

namespace fs = std::filesystem;

std::string lire(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A plain writer that fails like the program's own one.
void ecrire(const fs::path& p, std::string_view octets) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  if (!out) throw std::system_error(errno ? errno : EIO, std::generic_category(), "ouverture");
  out.write(octets.data(), static_cast<std::streamsize>(octets.size()));
  if (!out.flush()) throw std::system_error(EIO, std::generic_category(), "écriture");
}

void toucher(const fs::path& p) {
  std::ofstream(p) << "ancien";
}

#ifndef _WIN32
// Sets (or with nullptr unsets) a variable for the life of the object.
class Variable {
 public:
  Variable(const char* nom, const char* valeur) : nom_(nom) {
    if (const char* v = std::getenv(nom)) avant_ = v;
    if (valeur != nullptr) {
      ::setenv(nom, valeur, 1);
    } else {
      ::unsetenv(nom);
    }
  }
  ~Variable() {
    if (avant_) {
      ::setenv(nom_.c_str(), avant_->c_str(), 1);
    } else {
      ::unsetenv(nom_.c_str());
    }
  }

 private:
  std::string nom_;
  std::optional<std::string> avant_;
};

TEST(EmplacementDemarrage, xdg_config_home_sinon_le_dossier_personnel) {
  test::TempDir dir;
  const std::string home = (dir / "maison").string();
  const std::string xdg = (dir / "conf").string();
  Variable h("HOME", home.c_str());
  {
    Variable x("XDG_CONFIG_HOME", xdg.c_str());
    EXPECT_EQ(emplacement_demarrage().fichier, dir / "conf" / "autostart" / "neria.desktop");
  }
  for (const char* vide : {static_cast<const char*>(nullptr), ""}) {
    Variable x("XDG_CONFIG_HOME", vide);
    const auto e = emplacement_demarrage();
    EXPECT_EQ(e.dossier, dir / "maison" / ".config" / "autostart");
    EXPECT_EQ(e.fichier, e.dossier / "neria.desktop");
    EXPECT_TRUE(e.anciens.empty());
  }
}

TEST(ContenuDemarrage, exec_cite_selon_les_regles_des_entrees_de_bureau) {
  const std::vector<std::pair<std::string, std::string>> cas = {
      {"/opt/neria/neria", R"("/opt/neria/neria")"},
      {"/home/a b/neria", R"("/home/a b/neria")"},
      {"/x/a\"b", R"("/x/a\\"b")"},
      {"/x/$HOME`id`", R"("/x/\\$HOME\\`id\\`")"},
      {"/x/a\\b", R"("/x/a\\\\b")"},
      {"/x/100%u", R"("/x/100%%u")"},
      {"/x/a\nb", R"("/x/a\nb")"},
  };
  for (const auto& [chemin, exec] : cas) {
    EXPECT_EQ(contenu_demarrage(chemin), "[Desktop Entry]\nType=Application\nName=Neria\nExec=" + exec +
                                             "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n")
        << chemin;
  }
}

TEST(ExecutableCourant, est_ce_programme) {
  const fs::path exe = executable_courant();
  EXPECT_TRUE(exe.is_absolute());
  EXPECT_EQ(exe.filename(), "platform_autostart_test");
}
#endif

class Demarrage : public ::testing::Test {
 protected:
  test::TempDir dir;
  EmplacementDemarrage e;
  fs::path exe = dir / "bin" / "neria";
  void SetUp() override {
    e.dossier = dir / "profil" / "Startup";
    e.fichier = e.dossier / "Neria.cmd";
    e.anciens = {e.dossier / "nerio_auto.bat"};
  }
};

TEST_F(Demarrage, activer_cree_le_dossier_ecrit_l_entree_et_retire_l_ancienne) {
  EXPECT_FALSE(demarrage_actif(e));
  EXPECT_EQ(modifier_demarrage(true, ecrire, exe, e), std::nullopt);
  EXPECT_EQ(lire(e.fichier), contenu_demarrage(exe, true));  // the folder is ours
  EXPECT_TRUE(demarrage_actif(e));
  // Again over an older file and earlier content: replaced, the older file gone.
  std::ofstream(e.fichier) << "autre chose, plus long que l'entrée elle-même............................";
  toucher(e.anciens[0]);
  EXPECT_EQ(modifier_demarrage(true, ecrire, exe, e), std::nullopt);
  EXPECT_EQ(lire(e.fichier), contenu_demarrage(exe));
  EXPECT_FALSE(fs::exists(e.anciens[0]));
}

TEST_F(Demarrage, desactiver_retire_les_deux_fichiers_meme_absents) {
  ASSERT_EQ(modifier_demarrage(true, ecrire, exe, e), std::nullopt);
  toucher(e.anciens[0]);
  EXPECT_EQ(modifier_demarrage(false, ecrire, exe, e), std::nullopt);
  EXPECT_FALSE(fs::exists(e.fichier));
  EXPECT_FALSE(fs::exists(e.anciens[0]));
  EXPECT_FALSE(demarrage_actif(e));
  EXPECT_EQ(modifier_demarrage(false, ecrire, exe, e), std::nullopt);
}

#ifndef _WIN32
// Off removes the folder only when this program made it and it is left
// empty; on again remembers who made it; off never creates it.
TEST_F(Demarrage, desactiver_retire_le_dossier_cree_et_laisse_vide) {
  EXPECT_EQ(modifier_demarrage(false, ecrire, exe, e), std::nullopt);
  EXPECT_FALSE(fs::exists(e.dossier));
  ASSERT_EQ(modifier_demarrage(true, ecrire, exe, e), std::nullopt);
  EXPECT_TRUE(dossier_cree_par_neria(e.fichier));
  ASSERT_EQ(modifier_demarrage(true, ecrire, exe, e), std::nullopt);  // on again: still ours
  EXPECT_EQ(lire(e.fichier), contenu_demarrage(exe, true));
  EXPECT_EQ(modifier_demarrage(false, ecrire, exe, e), std::nullopt);
  EXPECT_FALSE(fs::exists(e.dossier));
  EXPECT_TRUE(fs::exists(e.dossier.parent_path()));  // its parents stay

  // Ours, but the user put something there meanwhile: it stays.
  ASSERT_EQ(modifier_demarrage(true, ecrire, exe, e), std::nullopt);
  toucher(e.dossier / "autre.desktop");
  EXPECT_EQ(modifier_demarrage(false, ecrire, exe, e), std::nullopt);
  EXPECT_TRUE(fs::exists(e.dossier / "autre.desktop"));
  EXPECT_FALSE(fs::exists(e.fichier));

  // A folder that was there before: never removed, even empty.
  fs::remove(e.dossier / "autre.desktop");
  ASSERT_EQ(modifier_demarrage(true, ecrire, exe, e), std::nullopt);
  EXPECT_FALSE(dossier_cree_par_neria(e.fichier));
  EXPECT_EQ(modifier_demarrage(false, ecrire, exe, e), std::nullopt);
  EXPECT_TRUE(fs::is_directory(e.dossier));
}
#endif

TEST_F(Demarrage, l_ancien_fichier_seul_ne_vaut_pas_actif) {
  fs::create_directories(e.dossier);
  toucher(e.anciens[0]);
  EXPECT_FALSE(demarrage_actif(e));
}

TEST_F(Demarrage, echecs_decrits_avec_numero_message_et_chemin) {
  // The entry's name taken by a folder: it can be neither written nor removed.
  fs::create_directories(e.fichier / "occupe");
  for (const bool actif : {true, false}) {
    const auto erreur = modifier_demarrage(actif, ecrire, exe, e);
    ASSERT_TRUE(erreur.has_value()) << actif;
    EXPECT_EQ(erreur->rfind("[Errno ", 0), 0u) << *erreur;
    EXPECT_NE(erreur->find("'" + e.fichier.string() + "'"), std::string::npos) << *erreur;
  }
  // A file where the folder should be: creating it fails, and that is reported too.
  fs::remove_all(e.dossier);
  fs::create_directories(e.dossier.parent_path());
  toucher(e.dossier);
  const auto erreur = modifier_demarrage(true, ecrire, exe, e);
  ASSERT_TRUE(erreur.has_value());
  EXPECT_NE(erreur->find("'" + e.dossier.string() + "'"), std::string::npos) << *erreur;
}

}  // namespace
}  // namespace nerio::platform
