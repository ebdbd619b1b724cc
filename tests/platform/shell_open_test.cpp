/*
 * Checks that a folder reaches the opener as one absolute, normalised argument, and that anything
 * other than an existing folder is refused without a launch. NERIA_FOLDER_OPENER directs
 * ouvrir_dossier to a small script, which records its arguments in a file that the tests wait for
 * and read back. The tests are compiled on systems other than Windows.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/shell_open.h"
#include "testkit/env.h"
#include "testkit/temp_dir.h"

#ifndef _WIN32
#include <unistd.h>

namespace nerio::platform {
namespace {

namespace fs = std::filesystem;

// An opener that writes its arguments, NUL-separated, to a file that appears whole.
struct OuvreurEnregistreur {
  // Must stay the first member: the two paths below are built from it, in declaration order.
  test::TempDir dossier;
  fs::path script = dossier / "ouvreur";
  fs::path sortie = dossier / "arguments";
  OuvreurEnregistreur() {
    // The rename at the end matters because attendre_sortie() takes the mere existence of the file
    // as proof that it is complete.
    std::ofstream(script) << "#!/bin/sh\n"
                          << "printf '%s\\0' \"$@\" > '" << sortie.string() << ".tmp' && mv '"
                          << sortie.string() << ".tmp' '" << sortie.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
  }
  std::vector<std::string> arguments() const {
    std::ifstream in(sortie, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    std::vector<std::string> out;
    std::string champ;
    // Each argument ends with a NUL, so "a", NUL, "b c", NUL reads back as two arguments. A
    // missing file gives an empty list.
    for (char c : ss.str()) {
      if (c == '\0') {
        out.push_back(champ);
        champ.clear();
      } else {
        champ.push_back(c);
      }
    }
    return out;
  }
  bool attendre_sortie() const {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(sortie)) {
      if (std::chrono::steady_clock::now() > limite) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
};

// Restores the working folder after a test that moves it.
struct DossierCourant {
  // Remembers the folder at construction, so create it before changing the current one.
  fs::path avant = fs::current_path();
  ~DossierCourant() { fs::current_path(avant); }
};

TEST(OuvrirDossier, le_dossier_arrive_absolu_en_un_seul_argument) {
  OuvreurEnregistreur ouvreur;
  test::VariableEnv var("NERIA_FOLDER_OPENER", ouvreur.script.string());
  const fs::path temoin = ouvreur.dossier / "pirate";
  // Declared after ouvreur, hence destroyed first: the process leaves the temporary folder before
  // that folder is removed.
  DossierCourant retour;
  fs::current_path(ouvreur.dossier.path());
  struct Cas {
    fs::path donne;
    fs::path attendu;
  };
  // Were this name ever read by a shell, the touch inside it would create the witness file checked
  // at the end. The slashes of the witness path split the name into nested folders.
  const fs::path bizarre = ouvreur.dossier / ("données $(touch " + temoin.string() + ") ; `id` 'x'");
  fs::create_directories(bizarre);
  fs::create_directories(ouvreur.dossier / "-h");
  const std::vector<Cas> cas = {
      {bizarre, bizarre},
      {"-h", ouvreur.dossier / "-h"},  // relative: would read as an option
      {fs::path("-h") / ".." / "-h", ouvreur.dossier / "-h"},
  };
  for (const auto& c : cas) {
    // Without this, the wait would succeed at once on the previous case's file.
    fs::remove(ouvreur.sortie);
    ASSERT_TRUE(ouvrir_dossier(c.donne)) << c.donne;
    ASSERT_TRUE(ouvreur.attendre_sortie()) << c.donne;
    // The path "-h/../-h" must arrive as the full path ending in "/-h", with the detour folded
    // away.
    EXPECT_EQ(ouvreur.arguments(),
              std::vector<std::string>{fs::absolute(c.attendu).lexically_normal().string()});
  }
  EXPECT_FALSE(fs::exists(temoin));
}

TEST(OuvrirDossier, refuse_ce_qui_n_est_pas_un_dossier_sans_rien_lancer) {
  OuvreurEnregistreur ouvreur;
  {
    test::VariableEnv var("NERIA_FOLDER_OPENER", ouvreur.script.string());
    std::ofstream(ouvreur.dossier / "fichier.sh") << "#!/bin/sh\n";
    for (const fs::path& p :
         {fs::path(), ouvreur.dossier / "absent", ouvreur.dossier / "fichier.sh", fs::path("--help")}) {
      EXPECT_FALSE(ouvrir_dossier(p)) << p;
    }
  }
  {
    // An opener that cannot be found must be reported as a failure, even for a valid folder.
    test::VariableEnv var("NERIA_FOLDER_OPENER", "neria-aucun-programme-de-ce-nom");
    EXPECT_FALSE(ouvrir_dossier(ouvreur.dossier.path()));
  }
  // Gives an opener started by mistake the time to write its file before its absence is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(ouvreur.sortie));
}

}  // namespace
}  // namespace nerio::platform
#endif
