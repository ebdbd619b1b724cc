// The cards the session shows for what the history's writer told: a file
// too big (not unreadable), a file trimmed to its cap, a file of more than 30
// conversations kept whole, and another window's changes taken up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "app/model/session.h"
#include "testkit/temp_dir.h"

namespace nerio::app {
namespace {

std::string s(const QString& t) {
  return t.toStdString();
}

TEST(SessionHistorique, cartes_de_ce_que_l_ecrivain_a_dit) {
  test::TempDir d;
  ModeleSession session(d / "conversations.json");
  session.fichier_mis_de_cote("conversations.json", "conversations.json.trop-gros-20260105-140000");
  session.fichier_mis_de_cote("config.json", "config.json.illisible-20260105-140000");
  session.historique_coupe(2, 0);
  session.historique_coupe(0, 7);
  session.historique_copie("conversations.json.complet-20260105-140000", 100000);
  const auto& a = session.activites();
  ASSERT_EQ(a.size(), 5u);
  EXPECT_EQ(s(a[0].titre), "Fichier trop gros");
  EXPECT_THAT(s(a[0].texte),
              testing::HasSubstr("trop gros pour être relu : gardé sous conversations.json.trop-gros-"));
  EXPECT_EQ(s(a[1].titre), "Fichier illisible");
  EXPECT_EQ(s(a[2].titre), "Historique allégé");
  EXPECT_THAT(s(a[2].texte), testing::HasSubstr("les 2 plus anciennes conversations n'y sont plus gardées"));
  EXPECT_THAT(s(a[3].texte), testing::HasSubstr("les 7 plus anciens messages n'y sont plus gardés"));
  EXPECT_EQ(s(a[4].titre), "Historique mis de côté");
  EXPECT_THAT(s(a[4].texte), testing::HasSubstr("100000 conversations : les 30 plus récentes restent"));
  EXPECT_THAT(s(a[4].texte), testing::HasSubstr("conversations.json.complet-20260105-140000"));
}

// Another window's conversation reaches this session's list once the writer
// merged it, and the sidebar is told.
TEST(SessionHistorique, une_fusion_est_reprise_et_annoncee) {
  test::TempDir d;
  const auto fichier = d / "conversations.json";
  ModeleSession une(fichier);
  ModeleSession autre(fichier);
  int annonces = 0;
  autre.ajouter_ecouteur([&](Changement c, std::size_t) { annonces += c == Changement::historique; });
  une.nouvelle_conversation(false);
  ASSERT_TRUE(une.conversations().ecrire_maintenant());
  autre.nouvelle_conversation(false);
  ASSERT_TRUE(autre.conversations().ecrire_maintenant());
  annonces = 0;
  autre.historique_fusionne();
  EXPECT_EQ(autre.conversations().conversations().size(), 2u);
  EXPECT_EQ(annonces, 1);
  autre.historique_fusionne();  // nothing new: nothing said
  EXPECT_EQ(annonces, 1);
}

}  // namespace
}  // namespace nerio::app
