// The history kept in memory and written by one thread: the file's bytes,
// changes gathered per interval, replies in their question's place, other
// processes' changes merged, a file never past its read cap, a file of more
// than 30 conversations kept whole, and what a kill -9 can lose.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/model/conversation_model.h"
#include "app/model/history.h"
#include "core/json_file.h"
#include "core/plafonds.h"
#include "testkit/console.h"
#include "testkit/temp_dir.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace nerio::app {
namespace {

namespace fs = std::filesystem;
using historique::Conversation;
using namespace std::chrono_literals;

const std::chrono::system_clock::time_point INSTANT =
    std::chrono::sys_days{std::chrono::January / 5 / 2026} + std::chrono::hours(14);

// Nothing is written before ecrire_maintenant unless a test wants it.
historique::OptionsEcriture sans_delai_propre() {
  return {std::chrono::hours(1), std::chrono::hours(1)};
}

std::unique_ptr<ModeleConversations> modele(const fs::path& fichier,
                                            historique::OptionsEcriture o = sans_delai_propre()) {
  return std::make_unique<ModeleConversations>(
      fichier, [] { return INSTANT; }, o);
}

// A listener with one of its members set.
template <class F>
ModeleConversations::Nouvelles nouvelles(F ModeleConversations::Nouvelles::*membre, F f) {
  ModeleConversations::Nouvelles n;
  n.*membre = std::move(f);
  return n;
}
using N = ModeleConversations::Nouvelles;

std::vector<std::pair<std::string, std::string>> roles_textes(const Conversation& c) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& m : c.messages) out.emplace_back(m.role, m.texte);
  return out;
}

// What the JSON library itself writes: the file's format, as it always was.
std::string texte_de_reference(const std::vector<Conversation>& cs) {
  using Json = nlohmann::ordered_json;
  Json tableau = Json::array();
  for (std::size_t i = 0; i < std::min<std::size_t>(cs.size(), historique::MAX_FICHIER); ++i) {
    Json o = Json::object();
    o["id"] = cs[i].id;
    if (cs[i].titre) o["titre"] = *cs[i].titre;
    Json ms = Json::array();
    for (const auto& m : cs[i].messages)
      ms.push_back(Json{{"role", m.role}, {"texte", m.texte}, {"heure", m.heure}});
    o["messages"] = std::move(ms);
    tableau.push_back(std::move(o));
  }
  return avec_fins_de_ligne(tableau.dump(2, ' ', false, Json::error_handler_t::replace));
}

TEST(EcritureHistorique, le_fichier_garde_ses_octets) {
  const std::vector<std::vector<Conversation>> cas = {
      {},
      {Conversation{"1", std::nullopt, {}}},
      {Conversation{"2", "Été \"cité\" \\ \t\x01\x7f", {{"user", "ligne\nsuite\r\n", "10:00"}}},
       Conversation{"1", "", {{"assistant", "\xff\xfe cassé", ""}, {"user", "😀 日本", "09:59"}}}},
  };
  for (const auto& cs : cas) EXPECT_EQ(historique::en_texte(cs), texte_de_reference(cs));
  std::vector<Conversation> trente_deux;
  for (int i = 32; i >= 1; --i) trente_deux.push_back({std::to_string(i), "t", {{"user", "x", "1"}}});
  EXPECT_EQ(historique::en_texte(trente_deux), texte_de_reference(trente_deux));
}

// Memory changes at once; the file only when the interval is over (here:
// when asked), and then in one write for all of them.
TEST(EcritureHistorique, les_changements_d_un_intervalle_partent_ensemble) {
  test::TempDir d;
  const auto fichier = d / "conversations.json";
  auto m = modele(fichier);
  std::atomic<int> ecritures{0};
  std::atomic<std::uint64_t> dernier{0};
  m->ecouter(nouvelles(&N::ecrit, decltype(N::ecrit)([&](std::uint64_t n) {
    ++ecritures;
    dernier = n;
  })));
  ASSERT_TRUE(m->nouvelle_conversation());
  const std::string id = *m->conversation_id();
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(m->_memoriser_message(id, "user", "message " + std::to_string(i)));
  EXPECT_EQ(m->trouver(id)->messages.size(), 50u);
  EXPECT_FALSE(fs::exists(fichier));
  ASSERT_TRUE(m->ecrire_maintenant());
  EXPECT_EQ(ecritures, 1);
  EXPECT_EQ(dernier, 51u);
  EXPECT_EQ(historique::charger_conversations(fichier), m->conversations());
  // Nothing pending: nothing written again.
  ASSERT_TRUE(m->ecrire_maintenant());
  EXPECT_EQ(ecritures, 1);
  // A short interval writes without being asked.
  test::TempDir d2;
  auto vite = modele(d2 / "conversations.json", {1ms, 1ms});
  vite->nouvelle_conversation();
  const auto debut = std::chrono::steady_clock::now();
  while (!fs::exists(d2 / "conversations.json") && std::chrono::steady_clock::now() - debut < 10s) {
    std::this_thread::yield();
  }
  EXPECT_EQ(historique::charger_conversations(d2 / "conversations.json").size(), 1u);
}

// Each step: 'Q' a typed question (stored, its place kept), 'V' a spoken one
// (not stored, a place kept), 'R' + digit the reply to that question
// (numbered from 0 in the order asked).
TEST(EcritureHistorique, chaque_reponse_suit_sa_question_dans_le_fichier) {
  struct Cas {
    const char* pas;
    std::vector<std::string> attendu;
  };
  const Cas cas[] = {
      {"Q Q R1 R0", {"q0", "r0", "q1", "r1"}},
      {"Q Q R0 R1", {"q0", "r0", "q1", "r1"}},
      {"Q V Q R2 R1 R0", {"q0", "r0", "r1", "q2", "r2"}},
      {"Q Q Q R1 R2 R0", {"q0", "r0", "q1", "r1", "q2", "r2"}},
      {"V V R1 Q R0 R2", {"r0", "r1", "q2", "r2"}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.pas);
    test::TempDir d;
    const auto fichier = d / "conversations.json";
    auto m = modele(fichier);
    m->nouvelle_conversation();
    const std::string id = *m->conversation_id();
    std::vector<ModeleConversations::PlaceReponse> places;
    std::istringstream pas(c.pas);
    for (std::string p; pas >> p;) {
      const std::string n = std::to_string(places.size());
      if (p == "Q") {
        places.push_back(m->_memoriser_question(id, "q" + n).value());
      } else if (p == "V") {
        places.push_back(m->reserver_reponse(id).value());
      } else {
        const auto i = static_cast<std::size_t>(std::stoi(p.substr(1)));
        ASSERT_TRUE(m->_memoriser_reponse(places.at(i), "r" + std::to_string(i)));
      }
    }
    ASSERT_TRUE(m->ecrire_maintenant());
    const auto relu = historique::charger_conversations(fichier);
    ASSERT_EQ(relu.size(), 1u);
    std::vector<std::string> textes;
    for (const auto& msg : relu[0].messages) textes.push_back(msg.texte);
    EXPECT_EQ(textes, c.attendu);
    EXPECT_EQ(relu, m->conversations());
  }
}

// Two windows over one file: the second's write keeps the first's new
// conversation, and the second takes it up, with its own change not yet
// written replayed on top.
TEST(EcritureHistorique, un_autre_processus_est_fusionne_puis_adopte) {
  test::TempDir d;
  const auto fichier = d / "conversations.json";
  historique::sauver_conversations(fichier, {Conversation{"1", "Commune", {{"user", "a", "10:00"}}}});
  auto une = modele(fichier);
  auto autre = modele(fichier);
  int fusions = 0;
  autre->ecouter(nouvelles(&N::fusion, decltype(N::fusion)([&] { ++fusions; })));
  une->nouvelle_conversation();
  const std::string nouvelle = *une->conversation_id();
  une->_memoriser_message(nouvelle, "user", "de la première");
  ASSERT_TRUE(une->ecrire_maintenant());
  autre->_memoriser_message("1", "user", "de la seconde");
  ASSERT_TRUE(autre->ecrire_maintenant());
  const auto disque = historique::charger_conversations(fichier);
  ASSERT_EQ(disque.size(), 2u);
  EXPECT_EQ(disque[0].id, nouvelle);
  EXPECT_EQ(roles_textes(disque[1]),
            (std::vector<std::pair<std::string, std::string>>{{"user", "a"}, {"user", "de la seconde"}}));
  EXPECT_EQ(fusions, 1);
  autre->_memoriser_message("1", "assistant", "pas encore écrite");
  ASSERT_TRUE(autre->recevoir());
  ASSERT_EQ(autre->conversations().size(), 2u);
  EXPECT_EQ(autre->conversations()[0].id, nouvelle);
  EXPECT_EQ(autre->conversations()[1].messages.size(), 3u);
  EXPECT_FALSE(autre->recevoir());  // taken once
  // The first window's own later write keeps the second's messages.
  une->_memoriser_message(nouvelle, "assistant", "réponse");
  ASSERT_TRUE(une->ecrire_maintenant());
  ASSERT_TRUE(autre->ecrire_maintenant());
  EXPECT_EQ(historique::charger_conversations(fichier)[1].messages.size(), 3u);
  EXPECT_EQ(historique::charger_conversations(fichier)[0].messages.size(), 2u);
}

// Three replies of 3 MiB on a history near the 64 MiB cap (here all 1024
// times smaller): the file stays under the cap and reads back, the oldest
// content left out, the listener told; memory keeps everything.
TEST(EcritureHistorique, jamais_ecrit_au_dela_du_plafond_de_lecture) {
  test::TempDir d;
  const auto fichier = d / "conversations.json";
  constexpr std::size_t KIO = 1024;
  auto o = sans_delai_propre();
  o.plafond = 64 * KIO;
  const std::string gros(20 * KIO, 'a');
  std::vector<Conversation> depart;
  for (int i = 3; i >= 1; --i) depart.push_back({std::to_string(i), "t", {{"user", gros, "10:00"}}});
  historique::sauver_conversations(fichier, depart);  // about 60 KiB
  auto m = modele(fichier, o);
  ASSERT_EQ(m->conversations().size(), 3u);
  std::size_t retirees = 0;
  m->ecouter(nouvelles(&N::coupe, decltype(N::coupe)([&](std::size_t c, std::size_t) { retirees += c; })));
  const std::string reponse(3 * KIO, 'r');
  for (int i = 0; i < 3; ++i) m->_memoriser_message("3", "assistant", reponse);
  ASSERT_TRUE(m->ecrire_maintenant());
  ASSERT_LE(fs::file_size(fichier), o.plafond);
  const auto relu = historique::depuis_texte(lire_fichier(fichier, o.plafond).value());
  ASSERT_EQ(relu.size(), 2u);  // the oldest conversation left the file
  EXPECT_EQ(relu[0].messages.size(), 4u);
  EXPECT_EQ(relu[0].messages.back().texte, reponse);
  EXPECT_EQ(retirees, 1u);
  EXPECT_EQ(m->conversations().size(), 3u);
  // The newest conversation alone past the cap: its oldest messages go.
  std::vector<Conversation> seule{{"1", "t", {}}};
  for (int i = 0; i < 5; ++i) seule[0].messages.push_back({"user", std::to_string(i), "10:00"});
  const auto borne = historique::en_texte_borne(
      seule, historique::en_texte({{"1", "t", {seule[0].messages[3], seule[0].messages[4]}}}).size());
  EXPECT_EQ(borne.messages_retires, 3u);
  EXPECT_EQ(historique::depuis_texte(borne.texte)[0].messages.front().texte, "3");
}

// A file over the cap is kept aside as too big, whatever it holds, never
// as unreadable.
TEST(EcritureHistorique, un_fichier_au_dela_du_plafond_est_trop_gros_pas_illisible) {
  test::TempDir d;
  const auto fichier = d / "conversations.json";
  auto o = sans_delai_propre();
  o.plafond = 4096;
  historique::sauver_conversations(
      fichier, {Conversation{"1", "t", {{"user", std::string(o.plafond, 'a'), "10:00"}}}});
  auto m = modele(fichier, o);
  EXPECT_TRUE(m->conversations().empty());
  m->nouvelle_conversation();
  test::ConsoleCapturee console;
  ASSERT_TRUE(m->ecrire_maintenant());
  std::vector<std::string> copies;
  for (const auto& e : fs::directory_iterator(d.path())) copies.push_back(e.path().filename().string());
  EXPECT_THAT(copies, testing::Contains(testing::StartsWith("conversations.json.trop-gros-")));
  EXPECT_THAT(copies, testing::Not(testing::Contains(testing::HasSubstr("illisible"))));
  EXPECT_THAT(console.texte(), testing::HasSubstr("conversations.json trop gros, mis de côté"));
  EXPECT_EQ(historique::charger_conversations(fichier).size(), 1u);
}

// A file of more than 30 conversations did not come from us: before the cap
// drops any, the whole file is copied beside it.
TEST(EcritureHistorique, plus_de_trente_conversations_gardees_dans_une_copie) {
  test::TempDir d;
  const auto fichier = d / "conversations.json";
  std::vector<Conversation> beaucoup;
  for (int i = 5000; i >= 1; --i)
    beaucoup.push_back({std::to_string(100000 + i), "t", {{"user", "m", "10:00"}}});
  const std::string octets = historique::en_texte(beaucoup, beaucoup.size());
  ecrire_fichier_atomique(fichier, octets);
  auto m = modele(fichier);
  ASSERT_EQ(m->conversations().size(), 5000u);
  fs::path copie;
  std::size_t annoncees = 0;
  m->ecouter(nouvelles(&N::copie_complete, decltype(N::copie_complete)([&](const fs::path& c, std::size_t n) {
    copie = c;
    annoncees = n;
  })));
  m->_memoriser_message(m->conversations().back().id, "user", "dans la plus ancienne");
  m->_memoriser_message(m->conversations().front().id, "user", "dans la plus récente");
  ASSERT_TRUE(m->ecrire_maintenant());
  EXPECT_EQ(annoncees, 5000u);
  ASSERT_FALSE(copie.empty());
  EXPECT_THAT(copie.filename().string(), testing::StartsWith("conversations.json.complet-"));
  EXPECT_EQ(lire_fichier(copie, PLAFOND_HISTORIQUE), octets);
  EXPECT_EQ(historique::charger_conversations(fichier).size(), historique::MAX_FICHIER);
  EXPECT_EQ(m->conversations().size(), 5000u);  // memory is not bounded
  // Our own file of 30 is never copied again.
  m->_memoriser_message(m->conversations().front().id, "user", "encore");
  copie.clear();
  ASSERT_TRUE(m->ecrire_maintenant());
  EXPECT_TRUE(copie.empty());
}
#ifndef _WIN32
// A child stores a message every few microseconds and says each time a write
// has reached the disk; it is killed at a random one of those moments. The
// file is then whole, holds the messages in order with none missing, and
// every message said to be on disk is there: a kill loses only what came
// after the last write began.
TEST(EcritureHistorique, kill_9_pendant_un_flot_perd_au_plus_le_dernier_intervalle) {
  test::TempDir d;
  const auto fichier = d / "conversations.json";
  historique::sauver_conversations(fichier, {Conversation{"1", "Flot", {}}});
  std::mt19937 hasard(std::random_device{}());
  std::size_t avant = 0;
  for (int tour = 0; tour < 6; ++tour) {
    int tube[2];
    ASSERT_EQ(::pipe(tube), 0);
    const pid_t enfant = ::fork();
    ASSERT_GE(enfant, 0);
    if (enfant == 0) {
      ::close(tube[0]);
      ModeleConversations m(fichier, std::chrono::system_clock::now, {5ms, 5ms});
      const int fd = tube[1];
      // Numbers of changes on disk; the conversation's messages count from there.
      const std::size_t deja = m.trouver("1")->messages.size();
      m.ecouter(nouvelles(&N::ecrit,
                          decltype(N::ecrit)([fd](std::uint64_t n) { (void)!::write(fd, &n, sizeof n); })));
      for (std::size_t i = deja;; ++i) {
        m._memoriser_message("1", "user", std::to_string(i));
        std::this_thread::sleep_for(20us);  // a stream, not a flood
      }
    }
    ::close(tube[1]);
    const int attendues = std::uniform_int_distribution<int>(2, 12)(hasard);
    std::uint64_t dit = 0;
    int ecritures = 0;
    std::uint64_t n = 0;
    while (ecritures < attendues && ::read(tube[0], &n, sizeof n) == sizeof n) {
      dit = std::max(dit, n);
      ++ecritures;
    }
    ::kill(enfant, SIGKILL);
    ::waitpid(enfant, nullptr, 0);
    while (::read(tube[0], &n, sizeof n) == sizeof n) {
      dit = std::max(dit, n);
      ++ecritures;
    }
    ::close(tube[0]);
    const auto lu = lire_fichier(fichier, PLAFOND_HISTORIQUE);
    ASSERT_TRUE(lu.has_value());
    const auto relu = historique::liste_depuis_texte(*lu);
    ASSERT_TRUE(relu.has_value()) << "a torn file";
    ASSERT_EQ(relu->size(), 1u);
    const auto& messages = relu->front().messages;
    for (std::size_t i = 0; i < messages.size(); ++i) ASSERT_EQ(messages[i].texte, std::to_string(i));
    EXPECT_GE(messages.size(), avant + dit) << "a write said done was lost";
    // Gathered: far fewer writes than messages.
    EXPECT_LT(static_cast<std::uint64_t>(ecritures), dit);
    avant = messages.size();
  }
  EXPECT_GT(avant, 0u);
}
#endif

}  // namespace
}  // namespace nerio::app
