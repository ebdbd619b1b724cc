// Whole-file replace: the target holds the old bytes or the new ones, never a
// mix, and a failed replace leaves it and its folder as they were.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/json_file.h"
#include "testkit/temp_dir.h"

namespace nerio {
namespace {

namespace fs = std::filesystem;

std::set<std::string> noms_dans(const fs::path& dossier) {
  std::set<std::string> noms;
  for (const auto& e : fs::directory_iterator(dossier)) noms.insert(e.path().filename().string());
  return noms;
}

TEST(EcritureAtomique, le_fichier_contient_exactement_les_nouveaux_octets) {
  struct Cas {
    const char* nom;
    std::string avant;  // empty: no file before
    std::string apres;
  };
  const std::vector<Cas> cas = {
      {"nouveau fichier", "", "{\"a\": 1}\n"},
      {"plus court que l'ancien", std::string(10000, 'x'), "{}"},
      {"plus long que l'ancien", "{}", std::string(100000, 'y')},
      {"vide", "ancien contenu", ""},
      {"octets bruts, sans traduction des fins de ligne", "x", std::string("a\r\nb\n\0c\xff", 8)},
  };
  test::TempDir dir;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const fs::path cible = dir / "etat.json";
    fs::remove(cible);
    if (!c.avant.empty()) ecrire_fichier_atomique(cible, c.avant);
    ecrire_fichier_atomique(cible, c.apres);
    EXPECT_EQ(lire_fichier(cible), c.apres);
    EXPECT_EQ(fs::file_size(cible), c.apres.size());
    EXPECT_EQ(noms_dans(dir.path()), std::set<std::string>{"etat.json"}) << "a temporary file was left";
  }
}

TEST(EcritureAtomique, cree_les_dossiers_manquants) {
  test::TempDir dir;
  const fs::path cible = dir / "a" / "b" / "c" / "etat.json";
  ecrire_fichier_atomique(cible, "ok");
  EXPECT_EQ(lire_fichier(cible), "ok");
}

TEST(EcritureAtomique, un_echec_lance_et_laisse_tout_en_place) {
  struct Cas {
    const char* nom;
    // Prepares the folder and returns the target to write.
    std::function<fs::path(const fs::path&)> preparer;
  };
  const std::vector<Cas> cas = {
      {"la cible est un dossier non vide",
       [](const fs::path& d) {
         fs::create_directories(d / "cible" / "dedans");
         return d / "cible";
       }},
      {"le dossier parent est un fichier",
       [](const fs::path& d) {
         std::ofstream(d / "parent") << "je suis un fichier";
         return d / "parent" / "etat.json";
       }},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    test::TempDir dir;
    const fs::path cible = c.preparer(dir.path());
    const auto avant = noms_dans(dir.path());
    const auto parent_avant = lire_fichier(dir / "parent");
    EXPECT_THROW(ecrire_fichier_atomique(cible, "nouveau"), std::system_error);
    EXPECT_EQ(noms_dans(dir.path()), avant) << "a temporary file was left";
    EXPECT_EQ(lire_fichier(dir / "parent"), parent_avant);
    if (fs::is_directory(cible)) {
      EXPECT_TRUE(fs::exists(cible / "dedans"));
    }
  }
}

TEST(EcritureAtomique, un_lecteur_ne_voit_jamais_un_melange_pendant_des_ecritures_concurrentes) {
  test::TempDir dir;
  const fs::path cible = dir / "etat.json";
  // Versions of different lengths and bytes: a torn or truncated file shows.
  std::vector<std::string> versions;
  for (int v = 0; v < 4; ++v) versions.emplace_back(20000 + 7919 * v, static_cast<char>('a' + v));
  const std::set<std::string> valides(versions.begin(), versions.end());
  ecrire_fichier_atomique(cible, versions[0]);

  std::atomic<bool> fini{false};
  std::atomic<int> lectures_invalides{0};
  std::atomic<int> lectures{0};
  // The reader takes a breath between reads: on Windows a reader that
  // always holds the file keeps every rename over it waiting, which no real
  // reader does, and a loaded machine would then fail the writers. Under
  // Wine on two loaded cores a 0.5 ms breath was still such a reader.
  std::thread lecteur([&] {
    while (!fini) {
      const auto lu = lire_fichier(cible);
      ++lectures;
      if (!lu || !valides.count(*lu)) ++lectures_invalides;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  std::atomic<int> ecritures_refusees{0};
  std::vector<std::thread> ecrivains;
  for (int w = 0; w < 4; ++w) {
    ecrivains.emplace_back([&, w] {
      for (int i = 0; i < 40; ++i) {
        try {
          ecrire_fichier_atomique(cible, versions[static_cast<std::size_t>(w)]);
        } catch (const std::exception&) {
          ++ecritures_refusees;
        }
      }
    });
  }
  for (auto& t : ecrivains) t.join();
  fini = true;
  lecteur.join();

  EXPECT_GT(lectures.load(), 0);
  EXPECT_EQ(ecritures_refusees.load(), 0);
  EXPECT_EQ(lectures_invalides.load(), 0);
  EXPECT_TRUE(valides.count(lire_fichier(cible).value_or("")));
  EXPECT_EQ(noms_dans(dir.path()), std::set<std::string>{"etat.json"}) << "a temporary file was left";
}

}  // namespace
}  // namespace nerio
