// Where the program finds its pictures: beside itself, in the installed share
// folder, then in the source tree.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/app_paths.h"
#include "testkit/temp_dir.h"

namespace nerio {
namespace {

namespace fs = std::filesystem;

TEST(CheminsImages, a_cote_du_programme_puis_le_partage_installe_puis_les_sources) {
  struct Cas {
    const char* nom;
    std::vector<std::string> dossiers;  // under the scratch root
    std::string attendu;
    bool fichier_a_cote = false;  // a file named "images" beside the program
  };
  const std::vector<Cas> cas = {
      {"à côté du programme avant tout",
       {"prefix/bin/images", "prefix/share/neria/images", "src/images"},
       "prefix/bin/images"},
      {"le partage installé avant les sources",
       {"prefix/share/neria/images", "src/images"},
       "prefix/share/neria/images"},
      {"les sources en dernier", {"src/images"}, "src/images"},
      {"aucun: celui des sources", {}, "src/images"},
      {"un fichier nommé images ne compte pas", {"src/images"}, "src/images", true},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    test::TempDir d;
    for (const auto& sous : c.dossiers) fs::create_directories(d.path() / sous);
    fs::create_directories(d / "prefix" / "bin");
    if (c.fichier_a_cote) std::ofstream(d / "prefix" / "bin" / "images") << "x";
    EXPECT_EQ(chercher_images(d / "prefix" / "bin", d / "src"), (d.path() / c.attendu).lexically_normal());
  }
}

TEST(CheminsImages, le_dossier_trouve_au_demarrage_sert_aux_images) {
  AppPaths p = chemins_depuis_source("/src/neria");
  EXPECT_EQ(p.images_dir(), fs::path("/src/neria/images"));
  p.images = "/opt/neria/share/neria/images";
  EXPECT_EQ(p.images_dir(), fs::path("/opt/neria/share/neria/images"));
}

}  // namespace
}  // namespace nerio
