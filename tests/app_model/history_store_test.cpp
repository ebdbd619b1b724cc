// The history file written by read-modify-write under its lock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "app/model/history.h"
#include "core/json_file.h"
#include "testkit/json_profond.h"
#include "testkit/temp_dir.h"
#include "testkit/temporaires.h"

namespace nerio::historique {
namespace {

Conversation conv(const std::string& id, std::vector<std::string> textes = {}) {
  Conversation c{id, "Titre " + id, {}};
  for (auto& t : textes) c.messages.push_back({"user", std::move(t), "12:00"});
  return c;
}

std::vector<std::string> ids(const std::vector<Conversation>& cs) {
  std::vector<std::string> out;
  for (const auto& c : cs) out.push_back(c.id);
  return out;
}

// A new conversation at the front, as the window's "new conversation" does.
Changement nouvelle(const std::string& id) {
  return [id](std::vector<Conversation>& liste) {
    liste.insert(liste.begin(), conv(id));
    return true;
  };
}

Changement message(const std::string& id, const std::string& texte) {
  return [id, texte](std::vector<Conversation>& liste) {
    for (auto& c : liste) {
      if (c.id != id) continue;
      c.messages.push_back({"user", texte, "12:00"});
      return true;
    }
    return false;
  };
}

TEST(HistoriquePartage, trop_profond_donne_aucune_conversation) {
  const std::string profond = test::tableaux_imbriques(100000);
  const std::string cas[] = {
      R"([{"id": "1", "titre": )" + profond + R"(, "messages": []}])",
      R"([{"id": )" + profond + R"(, "titre": "t", "messages": []}])",
      R"([{"id": "1", "titre": "t", "messages": [{"role": "user", "texte": )" + profond + "}]}]",
      R"([{"id": "1", "titre": "t", "messages": [], "x": )" + test::tableaux_imbriques(255) + "}]",  // 257
  };
  for (const auto& texte : cas) {
    test::TempDir d;
    std::ofstream(d / "conversations.json", std::ios::binary) << texte;
    EXPECT_TRUE(charger_conversations(d / "conversations.json").empty()) << texte.substr(0, 40);
  }
  // 256 levels in all still load, the deep member turned into text.
  const auto c =
      depuis_texte(R"([{"id": "1", "titre": )" + test::tableaux_imbriques(254) + R"(, "messages": []}])");
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].titre, test::tableaux_imbriques(254));
}

// Two windows on one history, each with the list it loaded.
TEST(HistoriquePartage, deux_fenetres_ne_defont_pas_leurs_changements) {
  test::TempDir d;
  const auto fichier = d / "conversations.json";
  sauver_conversations(fichier, {conv("2"), conv("1", {"a"})});
  auto une = charger_conversations(fichier);
  auto autre = charger_conversations(fichier);
  une = modifier_conversations(fichier, une, nouvelle("3"));
  autre = modifier_conversations(fichier, autre, message("1", "b"));
  const auto disque = charger_conversations(fichier);
  EXPECT_EQ(ids(disque), (std::vector<std::string>{"3", "2", "1"}));
  ASSERT_EQ(disque[2].messages.size(), 2u);
  EXPECT_EQ(disque[2].messages[1].texte, "b");
  EXPECT_EQ(autre, disque);  // adopted
  // A message to a conversation the file no longer has changes nothing on disk.
  const auto avant = lire_fichier(fichier);
  EXPECT_EQ(modifier_conversations(fichier, {}, message("absente", "x")), disque);
  EXPECT_EQ(lire_fichier(fichier), avant);
}

TEST(HistoriquePartage, les_plus_anciennes_restent_en_memoire_au_dela_des_trente) {
  test::TempDir d;
  const auto fichier = d / "conversations.json";
  std::vector<Conversation> memoire;
  for (int i = 35; i >= 1; --i) memoire.push_back(conv(std::to_string(i)));
  sauver_conversations(fichier, memoire);  // the file holds 35..6
  memoire = modifier_conversations(fichier, memoire, nouvelle("36"));
  ASSERT_EQ(memoire.size(), 36u);
  EXPECT_EQ(memoire.front().id, "36");
  EXPECT_EQ(memoire.back().id, "1");
  const auto disque = charger_conversations(fichier);
  ASSERT_EQ(disque.size(), MAX_FICHIER);
  EXPECT_EQ(disque.back().id, "7");
}

TEST(HistoriquePartage, un_fichier_illisible_est_remplace_par_la_memoire) {
  test::TempDir d;
  const auto fichier = d / "conversations.json";
  std::ofstream(fichier, std::ios::binary) << "{pas un tableau";
  const auto liste = modifier_conversations(fichier, {conv("1")}, nouvelle("2"));
  EXPECT_EQ(ids(liste), (std::vector<std::string>{"2", "1"}));
  EXPECT_EQ(charger_conversations(fichier), liste);
}

TEST(HistoriquePartage, deux_ecrivains_en_parallele_ne_perdent_aucun_message) {
  test::TempDir d;
  const auto fichier = d / "conversations.json";
  sauver_conversations(fichier, {conv("commune")});
  constexpr int kMessages = 20;
  std::vector<std::thread> fils;
  for (int e = 0; e < 2; ++e) {
    fils.emplace_back([&, e] {
      auto memoire = charger_conversations(fichier);
      memoire = modifier_conversations(fichier, memoire, nouvelle("propre" + std::to_string(e)));
      for (int i = 0; i < kMessages; ++i) {
        memoire = modifier_conversations(fichier, memoire,
                                         message("commune", std::to_string(e) + "-" + std::to_string(i)));
      }
    });
  }
  for (auto& f : fils) f.join();
  const auto disque = charger_conversations(fichier);
  EXPECT_THAT(ids(disque), testing::UnorderedElementsAre("propre0", "propre1", "commune"));
  const auto commune =
      std::find_if(disque.begin(), disque.end(), [](const auto& c) { return c.id == "commune"; });
  ASSERT_NE(commune, disque.end());
  EXPECT_EQ(commune->messages.size(), 2u * kMessages);
  EXPECT_TRUE(test::fichiers_temporaires(d.path()).empty());
}

}  // namespace
}  // namespace nerio::historique
