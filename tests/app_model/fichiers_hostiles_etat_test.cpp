// The history and the restaurant store when their file is malformed, past
// its cap, or a pipe or a link: read as empty at once, kept aside before the
// first change replaces it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "app/model/history.h"
#include "core/plafonds.h"
#include "services/restaurants.h"
#include "testkit/hostiles.h"
#include "testkit/temp_dir.h"

namespace nerio {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Horloge = std::chrono::steady_clock;

TEST(FichiersHostilesEtat, historique_garde_a_part_au_premier_message) {
  const std::string valide =
      R"([{"id": "1", "titre": "Bonjour", "messages": [{"role": "user", "texte": "salut", "heure": "10:00"}]}])";
  for (const auto& c : test::cas_hostiles()) {
    SCOPED_TRACE(c.nom);
    test::TempDir dir;
    const fs::path fichier = dir / "conversations.json";
    const std::string octets = test::poser_hostile(fichier, c.sorte, valide, PLAFOND_HISTORIQUE);
    const auto debut = Horloge::now();
    EXPECT_TRUE(historique::charger_conversations(fichier).empty());
    EXPECT_LT(Horloge::now() - debut, 1s);
    EXPECT_TRUE(test::mis_de_cote(fichier).empty());
    const auto liste =
        historique::modifier_conversations(fichier, {}, [](std::vector<historique::Conversation>& l) {
          l.push_back({"2", std::string("Nouveau"), {{"user", "premier message", "11:00"}}});
          return true;
        });
    ASSERT_EQ(liste.size(), 1u);
    // A history grows with use: past its cap it is too big, not unreadable.
    const bool trop_gros = c.sorte == test::Hostile::trop_grand;
    const auto copies = test::mis_de_cote(fichier, trop_gros ? ".trop-gros-" : ".illisible-");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(test::mis_de_cote(fichier, trop_gros ? ".illisible-" : ".trop-gros-").size(), 0u);
    EXPECT_TRUE(test::meme_chose(copies[0], c.sorte, octets));
    EXPECT_EQ(historique::charger_conversations(fichier).size(), 1u);
  }
}

TEST(FichiersHostilesEtat, magasin_garde_a_part_a_la_prochaine_inscription) {
  const std::string valide = R"({"restaurants": [{"id": 1, "nom": "Chez Ali", "type": "Kebab"}]})";
  for (const auto& c : test::cas_hostiles()) {
    SCOPED_TRACE(c.nom);
    test::TempDir dir;
    const fs::path fichier = dir / "restaurants_state.json";
    const std::string octets = test::poser_hostile(fichier, c.sorte, valide, PLAFOND_RESTAURANTS);
    const auto debut = Horloge::now();
    RestaurantStore store(fichier);
    EXPECT_LT(Horloge::now() - debut, 1s);
    EXPECT_TRUE(store.get_tous_restaurants().empty());
    EXPECT_TRUE(test::mis_de_cote(fichier).empty());
    ASSERT_TRUE(store.inscrire_restaurant("Sakura", "Japonais").succes);
    const auto copies = test::mis_de_cote(fichier);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(test::meme_chose(copies[0], c.sorte, octets));
    EXPECT_EQ(RestaurantStore(fichier).get_tous_restaurants().size(), 1u);
  }
}

}  // namespace
}  // namespace nerio
