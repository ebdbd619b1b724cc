// The three shared state files (settings, restaurants, history) against a
// writer killed at any moment: the files left are whole, temporary files do
// not pile up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>

#include "app/model/history.h"
#include "core/json_file.h"
#include "core/settings.h"
#include "services/restaurants.h"
#include "testkit/temp_dir.h"
#include "testkit/temporaires.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#endif

namespace nerio {
namespace {

#ifndef _WIN32
struct Fichiers {
  test::TempDir dossier;
  std::filesystem::path config = dossier / "config.json";
  std::filesystem::path restaurants = dossier / "restaurants_state.json";
  std::filesystem::path conversations = dossier / "conversations.json";
};

// The id of a process that has ended and been reaped.
std::uint64_t processus_fini() {
  const pid_t p = ::fork();
  if (p == 0) ::_exit(0);
  ::waitpid(p, nullptr, 0);
  return static_cast<std::uint64_t>(p);
}

void poser(const std::filesystem::path& p, const std::string& octets = "reste") {
  std::ofstream(p, std::ios::binary) << octets;
}

TEST(FichiersEtat, les_temporaires_d_un_processus_disparu_partent_au_demarrage) {
  const auto mort = std::to_string(processus_fini());
  const auto vivant = std::to_string(::getppid());
  struct Cas {
    const char* nom;
    std::function<void(const std::filesystem::path&)> demarrer;
  };
  const Cas cas[] = {
      {"config.json", [](const auto& f) { Settings s(f); }},
      {"restaurants_state.json", [](const auto& f) { RestaurantStore s(f); }},
      {"conversations.json", [](const auto& f) { (void)historique::charger_conversations(f); }},
  };
  for (const auto& c : cas) {
    test::TempDir d;
    const std::string nom = c.nom;
    poser(d / (nom + ".tmp0." + mort));
    poser(d / (nom + ".tmp7." + vivant));    // its writer may still be at work
    poser(d / (nom + ".tmp.notes"));         // not one of ours
    poser(d / ("autre.json.tmp0." + mort));  // another file's
    c.demarrer(d / nom);
    EXPECT_THAT(
        test::fichiers_temporaires(d.path()),
        testing::UnorderedElementsAre(nom + ".tmp7." + vivant, nom + ".tmp.notes", "autre.json.tmp0." + mort))
        << nom;
  }
}

TEST(FichiersEtat, la_sauvegarde_suivante_ne_laisse_aucun_temporaire) {
  const auto vivant = std::to_string(::getppid());
  struct Cas {
    const char* nom;
    std::function<void(const std::filesystem::path&)> sauver;
  };
  const Cas cas[] = {
      {"config.json", [](const auto& f) { ASSERT_TRUE(Settings(f).modifier_config("langue", "de")); }},
      {"restaurants_state.json",
       [](const auto& f) { ASSERT_TRUE(RestaurantStore(f).inscrire_restaurant("A", "Pizza").succes); }},
      {"conversations.json",
       [](const auto& f) {
         historique::modifier_conversations(f, {}, [](auto& l) {
           l.push_back({"1", "t", {}});
           return true;
         });
       }},
  };
  for (const auto& c : cas) {
    test::TempDir d;
    const std::string nom = c.nom;
    // Under the file's lock no other writer is at work: a live id is a left-over too.
    poser(d / (nom + ".tmp3." + vivant));
    c.sauver(d / nom);
    EXPECT_THAT(test::fichiers_temporaires(d.path()), testing::IsEmpty()) << nom;
  }
}

// Whole and written by the program: the file reads back to a state whose
// text is exactly the file. Returns the settings counter, or -1 with no file.
long long verifier_config(const std::filesystem::path& f) {
  const auto t = lire_fichier(f);
  if (!t) return -1;
  EXPECT_TRUE(analyser_json(*t).is_object()) << *t;
  EXPECT_EQ(config_en_texte(config_depuis_texte(*t)), *t);
  return config_depuis_texte(*t).value("compteur", -1LL);
}

std::size_t verifier_restaurants(const std::filesystem::path& f) {
  const auto t = lire_fichier(f);
  if (!t) return 0;
  const auto etat = etat_restaurants_depuis_texte(*t);
  EXPECT_TRUE(etat.has_value()) << t->substr(0, 200);
  if (!etat) return 0;
  EXPECT_EQ(etat_restaurants_en_texte(*etat), *t);
  return etat->restaurants.size();
}

std::size_t verifier_conversations(const std::filesystem::path& f) {
  const auto t = lire_fichier(f);
  if (!t) return 0;
  EXPECT_TRUE(analyser_json(*t).is_array()) << t->substr(0, 200);
  const auto cs = historique::depuis_texte(*t);
  EXPECT_EQ(historique::en_texte(cs), *t);
  return cs.empty() ? 0 : cs.front().messages.size();
}

// Saves the three files in turn until killed, each save one step further;
// `premier` picks the file saved first, so that every file gets killed writers.
[[noreturn]] void ecrire_sans_fin(const Fichiers& f, int premier) {
  Settings settings(f.config);
  RestaurantStore restaurants(f.restaurants);
  auto conversations = historique::charger_conversations(f.conversations);
  if (conversations.empty()) conversations.push_back({"1", "Tuee", {}});
  const Valeur compte = settings.valeur("compteur");  // a key of this test's own
  long long i = compte.is_number_integer() ? compte.get<long long>() : 0;
  for (int etape = premier;; ++etape) {
    switch (etape % 3) {
      case 0:
        settings.modifier_config("compteur", ++i);
        break;
      case 1:
        restaurants.inscrire_restaurant("R" + std::to_string(etape) + "-" + std::to_string(::getpid()),
                                        "Kebab");
        break;
      default:
        conversations = historique::modifier_conversations(f.conversations, conversations, [etape](auto& l) {
          l.front().messages.push_back({"user", std::to_string(etape), "12:00"});
          return true;
        });
    }
  }
}

TEST(FichiersEtat, un_ecrivain_tue_au_hasard_ne_laisse_que_des_fichiers_entiers) {
  // NERIA_KILLS raises the count for a longer run by hand.
  const char* demande = std::getenv("NERIA_KILLS");
  const int essais = demande ? std::atoi(demande) : 120;
  Fichiers f;
  std::mt19937 hasard(std::random_device{}());
  std::uniform_int_distribution<int> delai_us(0, 8000);
  long long compteur = -1;
  std::size_t restaurants = 0;
  std::size_t messages = 0;
  int restes_vus = 0;
  for (int k = 0; k < essais; ++k) {
    const pid_t enfant = ::fork();
    ASSERT_GE(enfant, 0);
    if (enfant == 0) ecrire_sans_fin(f, k % 3);
    std::this_thread::sleep_for(std::chrono::microseconds(delai_us(hasard)));
    ::kill(enfant, SIGKILL);
    ::waitpid(enfant, nullptr, 0);

    // Old or new content, never less than what an earlier kill left.
    const long long c = verifier_config(f.config);
    const std::size_t r = verifier_restaurants(f.restaurants);
    const std::size_t m = verifier_conversations(f.conversations);
    EXPECT_GE(c, compteur);
    EXPECT_GE(r, restaurants);
    EXPECT_GE(m, messages);
    compteur = c;
    restaurants = r;
    messages = m;
    if (HasFailure()) break;
    restes_vus += static_cast<int>(test::fichiers_temporaires(f.dossier.path()).size());
  }
  // One save of each file by another process clears whatever the kills left.
  ASSERT_TRUE(Settings(f.config).modifier_config("langue", "de"));
  RestaurantStore(f.restaurants).ajouter_point("Pizza Palace");
  historique::modifier_conversations(f.conversations, {}, [](auto&) { return true; });
  EXPECT_THAT(test::fichiers_temporaires(f.dossier.path()), testing::IsEmpty());
  std::cout << "[ chiffres ] " << essais << " kills, " << restes_vus << " temporary files seen after a kill, "
            << "last counter " << compteur << ", " << restaurants << " restaurants, " << messages
            << " messages\n";
}
#endif

}  // namespace
}  // namespace nerio
