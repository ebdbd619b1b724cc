// Durable replace: the bytes written are the bytes read back, a rename puts
// the new file in place of the old in one step, and failures are reported
// with the file system left as it was; a reader racing the replaces always
// sees one whole version.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/durable_replace.h"
#include "platform/file_read.h"
#include "testkit/temp_dir.h"

namespace nerio::platform {
namespace {

namespace fs = std::filesystem;

std::string lire(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void poser(const fs::path& p, const std::string& octets) {
  std::ofstream(p, std::ios::binary) << octets;
}

// The whole file as the state readers see it, with no cap to speak of.
std::optional<std::string> lire_entier(const fs::path& chemin) {
  auto lu = lire_fichier_regulier(chemin, std::size_t{1} << 30);
  if (lu.etat != EtatLecture::lu) return std::nullopt;
  return std::move(lu.octets);
}

TEST(EcritureSurDisque, relit_exactement_les_octets_ecrits) {
  struct Cas {
    const char* nom;
    std::string avant;  // empty: no file before
    std::string octets;
  };
  const std::vector<Cas> cas = {
      {"nouveau fichier", "", "{\"a\": 1}\n"},
      {"plus court que l'ancien, qui est tronqué", std::string(5000, 'x'), "{}"},
      {"vide", "ancien", ""},
      {"octets bruts: fins de ligne et zéro gardés", "", std::string("a\r\nb\n\0c\xff", 8)},
      {"plusieurs mégaoctets", "", std::string(3 << 20, 'z')},
  };
  test::TempDir dir;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const fs::path f = dir / "f.tmp";
    fs::remove(f);
    if (!c.avant.empty()) poser(f, c.avant);
    EXPECT_FALSE(ecrire_sur_disque(f, c.octets));
    EXPECT_EQ(lire(f), c.octets);
  }
}

TEST(EcritureSurDisque, dossier_absent_donne_une_erreur_et_aucun_fichier) {
  test::TempDir dir;
  const fs::path f = dir / "absent" / "f.tmp";
  EXPECT_TRUE(ecrire_sur_disque(f, "x"));
  EXPECT_FALSE(fs::exists(dir / "absent"));
}

TEST(RemplacementDurable, la_cible_prend_le_nouveau_contenu_et_la_source_disparait) {
  for (const bool cible_existe : {true, false}) {
    SCOPED_TRACE(cible_existe ? "cible existante" : "pas de cible");
    test::TempDir dir;
    const fs::path source = dir / "etat.json.tmp0";
    const fs::path cible = dir / "etat.json";
    if (cible_existe) poser(cible, "ancien contenu, plus long que le nouveau");
    ASSERT_FALSE(ecrire_sur_disque(source, "nouveau"));
    EXPECT_FALSE(remplacer_durablement(source, cible));
    EXPECT_EQ(lire(cible), "nouveau");
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  }
}

TEST(RemplacementDurable, un_echec_laisse_source_et_cible_telles_quelles) {
  test::TempDir dir;
  const fs::path cible = dir / "etat.json";
  poser(cible, "ancien");
  // No source: the target keeps its bytes.
  EXPECT_TRUE(remplacer_durablement(dir / "absent.tmp", cible));
  EXPECT_EQ(lire(cible), "ancien");
  // A target in a missing folder: the source stays where it was.
  const fs::path source = dir / "etat.json.tmp1";
  poser(source, "nouveau");
  EXPECT_TRUE(remplacer_durablement(source, dir / "absent" / "etat.json"));
  EXPECT_EQ(lire(source), "nouveau");
  EXPECT_EQ(lire(cible), "ancien");
}

// On Windows a reader holding the file makes the writer's rename wait, and a
// rename under way makes the reader's open wait; neither side may ever fail
// nor see a mix. The reader pauses between reads, as real ones do: one that
// always holds the file would keep every rename waiting. On two loaded cores
// under Wine a 0.5 ms pause was such a reader: a descheduled read holds the
// file for whole time slices, and renames starved past their 5 s of retries.
// 5 ms still reads a few hundred times during the replaces.
TEST(LectureEntiere, pendant_des_remplacements_chaque_lecture_voit_une_version_entiere) {
  test::TempDir dir;
  const fs::path cible = dir / "etat.json";
  const std::string a(200000, 'a');
  const std::string b(100000, 'b');
  poser(cible, a);
  std::atomic<bool> fini{false};
  std::atomic<int> lectures{0};
  std::atomic<int> mauvaises{0};
  std::thread lecteur([&] {
    while (!fini) {
      const auto lu = lire_entier(cible);
      if (!lu || (*lu != a && *lu != b)) ++mauvaises;
      ++lectures;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  int echecs = 0;
  for (int i = 0; i < 200; ++i) {
    const fs::path source = dir / ("etat.json.tmp" + std::to_string(i));
    if (ecrire_sur_disque(source, i % 2 == 0 ? b : a) || remplacer_durablement(source, cible)) ++echecs;
  }
  fini = true;
  lecteur.join();
  EXPECT_EQ(echecs, 0);
  EXPECT_EQ(mauvaises.load(), 0) << "sur " << lectures.load() << " lectures";
  EXPECT_GT(lectures.load(), 0);
}

}  // namespace
}  // namespace nerio::platform
