// neria-cli --version and the end of --help: the version of the build, and
// where this very program reads the user's keys.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/json_file.h"
#include "testkit/lignes.h"
#include "testkit/process.h"
#include "testkit/temp_dir.h"

namespace nerio {
namespace {

struct Sortie {
  int code = -1;
  std::string out;
};

Sortie lancer(const test::TempDir& dir, const std::string& option) {
  Sortie s;
  s.code = test::executer({{NERIA_CLI_PATH, option},
                           {"NERIA_SOURCE_DIR=" + dir.path().string()},
                           std::nullopt,
                           dir / "stdout",
                           dir / "stderr"})
               .value_or(-1);
  s.out = lire_fichier(dir / "stdout").value_or("");
  return s;
}

TEST(CliVersion, version_du_projet_sur_une_ligne) {
  test::TempDir dir;
  const Sortie s = lancer(dir, "--version");
  ASSERT_EQ(s.code, 0);
  EXPECT_EQ(s.out, test::en_lignes(std::string("Neria ") + NERIA_VERSION + "\n"));
  // Nothing is started to print it: no data folder appears.
  EXPECT_FALSE(std::filesystem::exists(dir / ".nerio_data"));
}

TEST(CliVersion, aide_nomme_les_fichiers_des_cles_de_ce_programme) {
  test::TempDir dir;
  const Sortie s = lancer(dir, "--help");
  ASSERT_EQ(s.code, 0);
  EXPECT_THAT(s.out, testing::HasSubstr("--version"));
  EXPECT_THAT(s.out, testing::HasSubstr((dir / ".env").string()));
  EXPECT_THAT(s.out, testing::HasSubstr((dir / ".private" / "google_oauth_client.json").string()));
  EXPECT_FALSE(std::filesystem::exists(dir / ".private"));
}

}  // namespace
}  // namespace nerio
