// What the settings change in the replies: the two backup folders, read at
// every message, and the language of the date.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/json_file.h"
#include "core/settings.h"
#include "reply_bench.h"
#include "testkit/console.h"
#include "testkit/correspond.h"

namespace nerio {
namespace {

namespace fs = std::filesystem;

// The bench's engine once more, reading the settings of a scratch file.
struct BancReglages : Banc {
  Settings settings{dir / "data" / "config.json"};
  ReplyEngine avec_reglages{
      ReplyEngine::Dependances{limiter,
                               journal,
                               restaurants,
                               [](std::string_view) { return std::optional<std::string>(); },
                               actions,
                               dir / "data" / "notes.txt",
                               dossiers,
                               {},
                               {},
                               &settings}};
  std::string dire_avec(const std::string& m) {
    maintenant += 61;
    return avec_reglages.repondre(m);
  }
  std::string chemin(const char* nom) const { return (dir / nom).string(); }
};

TEST(ReglagesDuMoteur, les_dossiers_choisis_remplacent_les_defauts_a_chaque_message) {
  BancReglages b;
  for (const char* d : {"app", "backup", "a2", "b2"}) fs::create_directories(b.dir / d);
  std::ofstream(b.dir / "app" / "defaut.txt") << "1";
  std::ofstream(b.dir / "a2" / "choisi.txt") << "2";
  // Empty settings: the engine's own folders.
  EXPECT_EQ(b.dire_avec("sauvegarde"), "💾 Sauvegarde terminée vers " + b.chemin("backup") + "!");
  EXPECT_TRUE(fs::exists(b.dir / "backup" / "defaut.txt"));
  ASSERT_TRUE(b.settings.modifier_config("dossier_application", b.chemin("a2")));
  ASSERT_TRUE(b.settings.modifier_config("dossier_sauvegarde", b.chemin("b2")));
  EXPECT_EQ(b.dire_avec("fais un backup"), "💾 Sauvegarde terminée vers " + b.chemin("b2") + "!");
  EXPECT_TRUE(fs::exists(b.dir / "b2" / "choisi.txt"));
  EXPECT_FALSE(fs::exists(b.dir / "b2" / "defaut.txt"));
  // The restore copies back between the chosen ones.
  std::ofstream(b.dir / "a2" / "choisi.txt") << "abîmé";
  b.dire_avec("restaure");
  ASSERT_TRUE(b.avec_reglages.restauration_en_attente());
  EXPECT_THAT(b.dire_avec("oui"), testing::StartsWith("🔄 Nerio restauré depuis " + b.chemin("b2") + "! ✅\n"));
  EXPECT_EQ(lire_fichier(b.dir / "a2" / "choisi.txt"), "2");
}

TEST(ReglagesDuMoteur, une_copie_ratee_dit_pourquoi_dans_la_reponse_et_sur_la_console) {
  BancReglages b;  // neither folder exists
  ASSERT_TRUE(b.settings.modifier_config("dossier_application", b.chemin("absent")));
  {
    test::ConsoleCapturee console;
    EXPECT_THAT(b.dire_avec("sauvegarde"),
                testing::StartsWith("❌ Erreur de sauvegarde!\nErreur sauvegarde: "));
    EXPECT_THAT(console.texte(), testing::StartsWith("❌ Sauvegarde de " + b.chemin("absent") + " vers " +
                                                     b.chemin("backup") + ": Erreur sauvegarde: "));
    EXPECT_THAT(console.texte(), testing::HasSubstr("absent"));
  }
  test::ConsoleCapturee console;
  b.dire_avec("restaure");
  ASSERT_TRUE(b.avec_reglages.restauration_en_attente());
  EXPECT_THAT(b.dire_avec("je confirme"),
              testing::StartsWith("❌ Erreur de restauration!\nErreur sauvegarde: "));
  EXPECT_THAT(console.texte(), testing::StartsWith("❌ Restauration de " + b.chemin("backup") + " vers " +
                                                   b.chemin("absent") + ": Erreur sauvegarde: "));
}

TEST(ReglagesDuMoteur, la_date_en_francais_sur_demande) {
  BancReglages b;
  const char* const ANGLAIS = "📅 [A-Z][a-z]+day [0-9]{2} [A-Z][a-z]+ [0-9]{4}!";
  const char* const FRANCAIS =
      "📅 (lundi|mardi|mercredi|jeudi|vendredi|samedi|dimanche) [0-9]{2} "
      "(janvier|février|mars|avril|mai|juin|juillet|août|septembre|octobre|novembre|décembre) [0-9]{4}!";
  EXPECT_THAT(b.dire_avec("quel jour"), test::Correspond(ANGLAIS));
  ASSERT_TRUE(b.settings.modifier_config("dates_francaises", true));
  EXPECT_THAT(b.dire_avec("quel jour"), test::Correspond(FRANCAIS));
  ASSERT_TRUE(b.settings.modifier_config("dates_francaises", false));
  EXPECT_THAT(b.dire_avec("la date"), test::Correspond(ANGLAIS));
}

}  // namespace
}  // namespace nerio
