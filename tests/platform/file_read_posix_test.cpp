// The state files' reader against what may stand in a file's place: a pipe
// with no writer, links to endless devices, a folder, a file past its cap.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file_read.h"
#include "testkit/temp_dir.h"

namespace nerio::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void poser(const fs::path& p, const std::string& octets) {
  std::ofstream(p, std::ios::binary) << octets;
}

TEST(LectureReguliere, chaque_sorte_de_fichier_dit_son_etat_sans_attendre) {
  test::TempDir dir;
  const std::string octets("a\r\nb\0\xff", 6);
  poser(dir / "f", octets);
  poser(dir / "vide", "");
  poser(dir / "gros", std::string(1025, 'x'));
  poser(dir / "pile", std::string(1024, 'x'));
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir / "dossier");
  fs::create_symlink("/dev/zero", dir / "zero");
  fs::create_symlink("/dev/urandom", dir / "hasard");
  fs::create_symlink(dir / "f", dir / "lien_vers_f");
  fs::create_symlink(dir / "nulle_part", dir / "lien_casse");
  const struct {
    const char* nom;
    EtatLecture etat;
    std::string octets;
  } cas[] = {
      {"f", EtatLecture::lu, octets},
      {"vide", EtatLecture::lu, ""},
      {"pile", EtatLecture::lu, std::string(1024, 'x')},
      {"gros", EtatLecture::trop_grand, ""},
      {"absent", EtatLecture::absent, ""},
      {"fifo", EtatLecture::special, ""},
      {"dossier", EtatLecture::special, ""},
      {"zero", EtatLecture::special, ""},
      {"hasard", EtatLecture::special, ""},
      {"lien_vers_f", EtatLecture::special, ""},  // a link is never followed
      {"lien_casse", EtatLecture::special, ""},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const auto debut = std::chrono::steady_clock::now();
    const LectureFichier lu = lire_fichier_regulier(dir / c.nom, 1024);
    EXPECT_LT(std::chrono::steady_clock::now() - debut, 1s);
    EXPECT_EQ(lu.etat, c.etat);
    EXPECT_EQ(lu.octets, c.octets);
    EXPECT_EQ(existe_sans_etre_regulier(dir / c.nom), c.etat == EtatLecture::special)
        << "existe_sans_etre_regulier";
  }
}

TEST(LectureReguliere, l_ajout_refuse_un_tube_et_un_lien_et_cree_le_fichier) {
  test::TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  poser(dir / "cible", "avant");
  fs::create_symlink(dir / "cible", dir / "lien");
  EXPECT_TRUE(ajouter_a_fichier_regulier(dir / "fifo", "x"));
  EXPECT_TRUE(ajouter_a_fichier_regulier(dir / "lien", "x"));
  EXPECT_EQ(lire_fichier_regulier(dir / "cible", 100).octets, "avant");
  EXPECT_FALSE(ajouter_a_fichier_regulier(dir / "neuf", "un"));
  EXPECT_FALSE(ajouter_a_fichier_regulier(dir / "neuf", "deux"));
  EXPECT_EQ(lire_fichier_regulier(dir / "neuf", 100).octets, "undeux");
}

}  // namespace
}  // namespace nerio::platform
