// google_token.json: sealed where a keyring runs, owner-only where none does,
// always replaced whole.
#include "auth/token_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "banc_connexion.h"
#include "core/json_file.h"
#include "testkit/console.h"

namespace nerio::auth {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

const std::string CREDENTIAL =
    R"({"token":"ya29.secret-acces","refresh_token":"1//secret-rafraichir","client_id":"c"})";

std::size_t fichiers_dans(const fs::path& dossier) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dossier)) ++n;
  return n;
}

TEST(JetonSansTrousseau, fichier_0600_dans_un_dossier_0700_et_une_ligne_de_console) {
  if (test::trousseau_de_test()) GTEST_SKIP() << "run without a keyring";
#ifdef _WIN32
  GTEST_SKIP() << "DPAPI always seals on Windows: there is no keyring-less case";
#endif
  test::BancConnexion b;
  fs::create_directories(b.prive());
  fs::permissions(b.prive(), fs::perms::all);
  // An earlier file anyone could read is replaced by an owner-only one.
  std::ofstream(b.jeton()) << "ancien";
  fs::permissions(b.jeton(), fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  std::ofstream(b.prive() / "google_token.json.tmp3f2a") << "laissé par un arrêt brutal";
  test::ConsoleCapturee console;
  EXPECT_EQ(ecrire_jeton(b.jeton(), CREDENTIAL), platform::Protection::Permissions);
#ifndef _WIN32
  EXPECT_EQ(fs::status(b.jeton()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(b.prive()).permissions(), fs::perms::owner_all);
#endif
  const std::string c = console.texte();
  EXPECT_EQ(std::count(c.begin(), c.end(), '\n'), 1) << c;
  EXPECT_THAT(c, HasSubstr("google_token.json"));
  EXPECT_THAT(lire_fichier(b.jeton()).value_or(""), HasSubstr("\"permissions\""));
  EXPECT_EQ(nlohmann::json::parse(lire_jeton(b.jeton()).value()), nlohmann::json::parse(CREDENTIAL));
  EXPECT_EQ(fichiers_dans(b.prive()), 2u);  // the client file and the token: no temporary, old or new
}

TEST(JetonSansTrousseau, dossier_cree_s_il_manque) {
  if (test::trousseau_de_test()) GTEST_SKIP() << "run without a keyring";
  test::BancConnexion b;
  const fs::path loin = b.dir / "a" / "b" / GOOGLE_TOKEN_FILE;
  test::ConsoleCapturee console;
  ecrire_jeton(loin, CREDENTIAL);
  EXPECT_TRUE(jeton_present(loin));
#ifndef _WIN32
  EXPECT_EQ(fs::status(loin.parent_path()).permissions(), fs::perms::owner_all);
#endif
}

// The rename over the target fails (here: the target is a folder, which even
// root cannot replace with a file): the write throws, the target stays as it
// was and no temporary file is left.
TEST(Jeton, remplacement_impossible_leve_et_ne_laisse_rien) {
  test::BancConnexion b;
  fs::create_directories(b.jeton());
  std::ofstream(b.jeton() / "dedans") << "ancien";
  test::ConsoleCapturee console;
  EXPECT_ANY_THROW(ecrire_jeton(b.jeton(), CREDENTIAL));
  EXPECT_EQ(lire_fichier(b.jeton() / "dedans"), "ancien");
  EXPECT_EQ(fichiers_dans(b.prive()), 2u);
}

TEST(Jeton, present_des_que_le_fichier_existe_sous_toute_forme) {
  test::TempDir d;
  EXPECT_FALSE(jeton_present(d / GOOGLE_TOKEN_FILE));
  std::ofstream(d / GOOGLE_TOKEN_FILE) << "pas du JSON";
  EXPECT_TRUE(jeton_present(d / GOOGLE_TOKEN_FILE));
  EXPECT_EQ(lire_jeton(d / GOOGLE_TOKEN_FILE), std::nullopt);
}

// Run by the keyring script, under a session bus with gnome-keyring.
TEST(JetonTrousseau, jamais_en_clair_et_relu_avec_la_cle_du_trousseau) {
  if (!test::trousseau_de_test()) GTEST_SKIP() << "needs the keyring run (NERIA_TEST_KEYRING)";
  test::BancConnexion b;
  test::ConsoleCapturee console;
  ASSERT_EQ(ecrire_jeton(b.jeton(), CREDENTIAL), platform::Protection::Systeme);
  EXPECT_EQ(console.texte(), "");
  const std::string fichier = lire_fichier(b.jeton()).value_or("");
  for (const char* secret : {"ya29", "secret-acces", "secret-rafraichir", "refresh_token"})
    EXPECT_THAT(fichier, Not(HasSubstr(secret)));
  EXPECT_THAT(fichier, HasSubstr("\"secret-service\""));
  EXPECT_EQ(lire_jeton(b.jeton()), CREDENTIAL);

  // A second write keeps the same key and a fresh nonce: both files open, and
  // their bytes differ.
  const fs::path autre = b.prive() / "autre.json";
  ecrire_jeton(autre, CREDENTIAL);
  EXPECT_EQ(lire_jeton(autre), CREDENTIAL);
  EXPECT_NE(lire_fichier(autre), lire_fichier(b.jeton()));

  // The key lives in the Secret Service, not beside the file.
  EXPECT_EQ(std::system("secret-tool lookup usage google_token >/dev/null"), 0);
}

TEST(JetonTrousseau, octets_modifies_ou_autre_usage_ne_s_ouvrent_pas) {
  if (!test::trousseau_de_test()) GTEST_SKIP() << "needs the keyring run (NERIA_TEST_KEYRING)";
  const auto scelle = platform::sceller_secret("essai", "le secret");
  ASSERT_EQ(scelle.protection, platform::Protection::Systeme);
  EXPECT_EQ(platform::desceller_secret("essai", scelle.octets), "le secret");
  EXPECT_EQ(platform::desceller_secret("un autre usage", scelle.octets), std::nullopt);
  for (std::size_t i = 0; i < scelle.octets.size(); i += 7) {
    std::string abime = scelle.octets;
    abime[i] = static_cast<char>(abime[i] ^ 0x01);
    EXPECT_EQ(platform::desceller_secret("essai", abime), std::nullopt) << i;
  }
  EXPECT_EQ(platform::desceller_secret("essai", scelle.octets.substr(0, 20)), std::nullopt);
}

}  // namespace
}  // namespace nerio::auth
