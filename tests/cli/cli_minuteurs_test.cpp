// neria-cli sets, lists and cancels timers and reminders in the data folder
// and returns at once; the clock it reads can be set from the environment.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "core/json_file.h"
#include "engine/minuteurs.h"
#include "testkit/lignes.h"
#include "testkit/process.h"
#include "testkit/temp_dir.h"

namespace nerio {
namespace {

using test::en_lignes;

class CliMinuteurs : public testing::Test {
 protected:
  test::TempDir dir;

  std::string dire(const std::string& message, const std::string& horloge = "2027-01-05T14:27:00") {
    std::ofstream(dir / "stdin", std::ios::binary) << "";
    const std::vector<std::string> args = {NERIA_CLI_PATH, "-m", message};
    const std::vector<std::string> env = {"MIMO_API_KEY", "MIMO_API_BASE",
                                          "NERIA_SOURCE_DIR=" + dir.path().string(),
                                          "NERIA_HORLOGE=" + horloge};
    const auto code = test::executer({args, env, dir / "stdin", dir / "stdout", dir / "stderr"});
    EXPECT_EQ(code, 0) << lire_fichier(dir / "stderr").value_or("");
    return lire_fichier(dir / "stdout").value_or("");
  }
};

TEST_F(CliMinuteurs, pose_liste_et_annule_sans_attendre) {
  EXPECT_EQ(dire("mets un minuteur de 2 minutes"),
            en_lignes("⏲️ Minuteur de 2 minutes lancé (fin à 14:29).\n"));
  EXPECT_EQ(dire("rappelle-moi demain à 9 h de payer le loyer"),
            en_lignes("🔔 Rappel noté pour demain à 09:00 : payer le loyer.\n"));
  // Another day, another clock: the list reads the same file.
  EXPECT_EQ(
      dire("quels sont mes rappels", "2027-01-05T14:28:00"),
      en_lignes(
          "📋 En cours :\n⏲️ Minuteur de 2 minutes — fin à 14:29\n🔔 payer le loyer — demain à "
          "09:00\n"));
  EXPECT_EQ(dire("annule le minuteur"), en_lignes("🗑️ Minuteur de 2 minutes annulé.\n"));
  // A due one stays in the file for the window to show as missed.
  EXPECT_EQ(dire("mes rappels", "2027-01-06T10:00:00"),
            en_lignes("📋 En cours :\n🔔 payer le loyer — aujourd'hui à 09:00 (passé)\n"));
  const auto liste = MagasinMinuteurs(dir / ".nerio_data" / "minuteurs.json").lister();
  ASSERT_EQ(liste.size(), 1u);
  EXPECT_EQ(liste[0].objet, "payer le loyer");
}

TEST_F(CliMinuteurs, une_horloge_illisible_est_signalee_et_l_horloge_du_systeme_sert) {
  const std::string r = dire("minuteur de 5 minutes", "demain matin");
  EXPECT_THAT(r, testing::StartsWith("⏲️ Minuteur de 5 minutes lancé (fin "));
  EXPECT_THAT(lire_fichier(dir / "stderr").value_or(""), testing::HasSubstr("NERIA_HORLOGE illisible"));
}

}  // namespace
}  // namespace nerio
