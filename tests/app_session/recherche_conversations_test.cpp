// The history's search without a window: folding, one result per
// conversation, the line placed around the word, an index older than its list.
#include <gtest/gtest.h>

#include "app/model/recherche_conversations.h"

using namespace nerio::historique;

TEST(RechercheConversations, plie_accents_et_casse_et_cherche_tous_les_mots_dans_un_message) {
  EXPECT_EQ(plier("Élève À NOËL, ça"), "eleve a noel, ca");
  std::vector<Conversation> cs = {
      {"20270105142700000000",
       "A",
       {{"user", "rien", ""}, {"user", "Le Noël à Zanzibar", ""}, {"user", "Noël encore", ""}}},
      {"20270104000000000000", "B", {{"user", "noel", ""}}},
  };
  IndexConversations index;
  index.indexer(cs);
  const auto r = index.chercher("NOEL");
  ASSERT_EQ(r.size(), 2u);  // one per conversation, newest first, its first matching message
  EXPECT_EQ(r[0].conversation, 0u);
  EXPECT_EQ(r[0].message, 1u);
  EXPECT_EQ(r[0].ligne, "Le Noël à Zanzibar");
  EXPECT_EQ(r[1].conversation, 1u);
  EXPECT_EQ(index.chercher("zanzibar noël").size(), 1u);
  EXPECT_TRUE(index.chercher("zanzibar rien").empty());
  EXPECT_TRUE(index.chercher("  ,;  ").empty());
  EXPECT_EQ(index.chercher("noel", 1).size(), 1u);
  // The list grew shorter since it was indexed: nothing rather than a wrong line.
  cs[0].messages.resize(1);
  EXPECT_TRUE(index.chercher("zanzibar").empty());
}

TEST(RechercheConversations, la_ligne_montre_le_mot_trouve_dans_un_long_message) {
  const std::string debut(300, 'a');
  const std::string texte = debut + " le mot cherché " + std::string(300, 'b');
  const std::string l = ligne_autour(texte, debut.size() + 8, 60);
  EXPECT_NE(l.find("cherché"), std::string::npos) << l;
  EXPECT_EQ(l.rfind("…", 0), 0u);
  EXPECT_EQ(l.substr(l.size() - std::string("…").size()), "…");
  EXPECT_EQ(ligne_autour("court", 0), "court");
  EXPECT_EQ(date_depuis_id("20270105142700000000"), "05/01/2027 14:27");
  EXPECT_EQ(date_depuis_id("abc"), "");
}
