// Keys kept per origin: each address gets the key saved for it, or none.
#include "net/cle_par_origine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "core/json_file.h"
#include "platform/environment.h"
#include "platform/hex.h"
#include "testkit/console.h"
#include "testkit/env.h"
#include "testkit/temp_dir.h"

namespace nerio::net {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

constexpr const char* CLE_A = "sk-serveur-a-0123456789";
constexpr const char* CLE_B = "sk-serveur-b-9876543210";

bool trousseau_de_test() {
  return platform::lire_env("NERIA_TEST_KEYRING").has_value();
}

// Without the keyring run, no Secret Service may answer: keys go to the
// owner-only file (Windows: DPAPI seals them anyway).
class SansTrousseau {
  test::TempDir d_;
  std::optional<test::VariableEnv> bus_;
  std::optional<test::VariableEnv> affichage_;

 public:
  SansTrousseau() {
    if (trousseau_de_test()) return;
    bus_.emplace("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (d_ / "pas-de-bus").string());
    affichage_.emplace("DISPLAY", nullptr);
  }
};

TEST(ClesParOrigine, une_cle_n_appartient_qu_a_l_origine_pour_laquelle_elle_fut_enregistree) {
  SansTrousseau sans;
  test::TempDir dir;
  ClesParOrigine cles(dir / "cles.json", "test_cle");
  cles.enregistrer("https://api.xiaomimimo.com/v1", CLE_A);
  const struct {
    const char* adresse;
    const char* cle;
  } cas[] = {
      {"https://api.xiaomimimo.com/v1", CLE_A},
      {"https://API.xiaomimimo.com:443/v1/", CLE_A},  // the same origin written otherwise
      {"https://api.xiaomimimo.com/autre/chemin", CLE_A},
      {"http://api.xiaomimimo.com/v1", ""},           // another scheme
      {"https://api.xiaomimimo.com:8443/v1", ""},     // another port
      {"https://api.xiaomimimo.com.evil.io/v1", ""},  // another host
      {"http://127.0.0.1:11434/v1", ""},              // the Ollama preset
      {"pas une adresse", ""},
  };
  for (const auto& c : cas) EXPECT_EQ(cles.lire(c.adresse), c.cle) << c.adresse;

  // A second origin's key leaves the first one's alone, in this object and
  // in a new one (a later start).
  cles.enregistrer("http://127.0.0.1:11434/v1", CLE_B);
  ClesParOrigine relues(dir / "cles.json", "test_cle");
  for (auto* c : {&cles, &relues}) {
    EXPECT_EQ(c->lire("https://api.xiaomimimo.com/v1"), CLE_A);
    EXPECT_EQ(c->lire("http://127.0.0.1:11434/v1"), CLE_B);
    EXPECT_EQ(c->lire("http://127.0.0.1:8080/v1"), "");
  }
}

// Cleared, a key is gone from the long-lived object at once, not only from
// the file; the file goes with the last key.
TEST(ClesParOrigine, une_cle_effacee_ne_reste_pas_en_memoire) {
  SansTrousseau sans;
  test::TempDir dir;
  ClesParOrigine cles(dir / "cles.json", "test_cle");
  cles.enregistrer("http://127.0.0.1:1234/v1", CLE_A);
  cles.enregistrer("https://exemple.org/v1", CLE_B);
  ASSERT_EQ(cles.lire("http://127.0.0.1:1234/v1"), CLE_A);
  cles.enregistrer("http://127.0.0.1:1234/v1", "");
  EXPECT_EQ(cles.lire("http://127.0.0.1:1234/v1"), "");
  EXPECT_EQ(ClesParOrigine(dir / "cles.json", "test_cle").lire("http://127.0.0.1:1234/v1"), "");
  EXPECT_EQ(cles.lire("https://exemple.org/v1"), CLE_B);
  cles.enregistrer("https://exemple.org/v1", "");
  EXPECT_EQ(cles.lire("https://exemple.org/v1"), "");
  EXPECT_FALSE(fs::exists(dir / "cles.json"));
}

// The file of before held one key and no address: it stays the key of the
// address that was in use, and of no other.
TEST(ClesParOrigine, la_cle_unique_d_avant_reste_a_l_adresse_en_usage) {
  SansTrousseau sans;
  test::TempDir dir;
  std::ofstream(dir / "cles.json") << R"({"protection": "permissions", "cle": "sk-d-avant-1234"})";
  std::string en_usage = "https://api.xiaomimimo.com/v1";
  ClesParOrigine cles(dir / "cles.json", "test_cle", [&] { return en_usage; });
  EXPECT_EQ(cles.lire("http://127.0.0.1:11434/v1"), "");
  EXPECT_EQ(cles.lire("https://api.xiaomimimo.com/v1"), "sk-d-avant-1234");
  // Written again in today's form, still hers alone.
  cles.enregistrer("http://127.0.0.1:8080/v1", CLE_B);
  en_usage = "http://127.0.0.1:8080/v1";
  ClesParOrigine relues(dir / "cles.json", "test_cle", [&] { return en_usage; });
  EXPECT_EQ(relues.lire("https://api.xiaomimimo.com/v1"), "sk-d-avant-1234");
  EXPECT_EQ(relues.lire("http://127.0.0.1:8080/v1"), CLE_B);
  EXPECT_THAT(lire_fichier(dir / "cles.json").value_or(""), HasSubstr("\"origine\""));
}

TEST(ClesParOrigine, une_adresse_sans_origine_ne_recoit_aucune_cle) {
  SansTrousseau sans;
  test::TempDir dir;
  ClesParOrigine cles(dir / "cles.json", "test_cle");
  EXPECT_THROW(cles.enregistrer("127.0.0.1:11434/v1", CLE_A), std::runtime_error);
  EXPECT_FALSE(fs::exists(dir / "cles.json"));
}

// Run by the keyring script: sealed, the keys are nowhere in clear, and a
// sealed key moved to another origin's entry does not open there.
TEST(ClesParOrigineTrousseau, scellees_et_liees_a_leur_origine) {
  if (!trousseau_de_test()) GTEST_SKIP() << "needs the keyring run (NERIA_TEST_KEYRING)";
  test::TempDir dir;
  test::ConsoleCapturee console;
  ClesParOrigine cles(dir / "cles.json", "test_cle");
  EXPECT_EQ(cles.enregistrer("https://a.exemple/v1", CLE_A), platform::Protection::Systeme);
  EXPECT_EQ(cles.enregistrer("https://b.exemple/v1", CLE_B), platform::Protection::Systeme);
  const std::string texte = lire_fichier(dir / "cles.json").value();
  EXPECT_THAT(texte, Not(HasSubstr(CLE_A)));
  EXPECT_THAT(texte, Not(HasSubstr("sk-")));
  EXPECT_EQ(console.texte(), "");
  EXPECT_EQ(ClesParOrigine(dir / "cles.json", "test_cle").lire("https://a.exemple/v1"), CLE_A);
  // Swap the two sealed values: neither opens any more.
  auto j = nlohmann::json::parse(texte);
  std::swap(j["cles"][0]["cle"], j["cles"][1]["cle"]);
  std::ofstream(dir / "cles.json", std::ios::trunc) << j.dump();
  ClesParOrigine echangees(dir / "cles.json", "test_cle");
  EXPECT_EQ(echangees.lire("https://a.exemple/v1"), "");
  EXPECT_EQ(echangees.lire("https://b.exemple/v1"), "");
}

}  // namespace
}  // namespace nerio::net
