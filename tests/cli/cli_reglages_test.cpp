// neria-cli --set with what the settings page could never produce: refused
// with exit status 2, a French reason, and nothing written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "core/json_file.h"
#include "core/settings.h"
#include "testkit/process.h"
#include "testkit/temp_dir.h"

namespace nerio {
namespace {

struct Sortie {
  int code = -1;
  std::string out;
  std::string err;
};

Sortie lancer(const test::TempDir& dir, const std::string& argument) {
  std::ofstream(dir / "stdin", std::ios::binary);
  const std::vector<std::string> args = {NERIA_CLI_PATH, "--set", argument};
  const std::vector<std::string> env = {"MIMO_API_KEY", "MIMO_API_BASE",
                                        "NERIA_SOURCE_DIR=" + dir.path().string()};
  Sortie s;
  s.code = test::executer({args, env, dir / "stdin", dir / "stdout", dir / "stderr"}).value_or(-1);
  s.out = lire_fichier(dir / "stdout").value_or("");
  s.err = lire_fichier(dir / "stderr").value_or("");
  return s;
}

TEST(CliReglages, valeurs_hors_de_ce_que_la_page_propose_refusees_sans_rien_ecrire) {
  const struct {
    const char* argument;
    const char* raison;
  } cas[] = {
      {"volume", "❌ réglage refusé: « volume » sans « = »"},
      {"=5", "❌ réglage refusé: clé vide"},
      {"  =5", "❌ réglage refusé: clé vide"},
      {"volume=-5", "❌ valeur refusée pour volume: entre 0 et 1 attendu, pas -5"},
      {"volume=1e308", "❌ valeur refusée pour volume: entre 0 et 1 attendu, pas 1e308"},
      {"volume=1.01", "❌ valeur refusée pour volume: entre 0 et 1 attendu, pas 1.01"},
      {"vitesse=10000", "❌ valeur refusée pour vitesse: entre 100 et 250 attendu, pas 10000"},
      {"vitesse=99", "❌ valeur refusée pour vitesse: entre 100 et 250 attendu, pas 99"},
      {"ia_creativite=-1000", "❌ valeur refusée pour ia_creativite: entre 0 et 1 attendu, pas -1000"},
      {"langue=klingon",
       "❌ valeur refusée pour langue: un code de langue attendu (fr, en, es, de, pl, it), pas klingon"},
      {"langue=FR", "❌ valeur refusée pour langue: un code de langue attendu"},
      {"reponse_longueur=infinie",
       "❌ valeur refusée pour reponse_longueur: une longueur attendue (courte, normale, longue), pas "
       "infinie"},
      {"reconnaissance=whisper",
       "❌ valeur refusée pour reconnaissance: une reconnaissance attendue (google, service, integree), pas "
       "whisper"},
      {"voix_moteur=piper",
       "❌ valeur refusée pour voix_moteur: un moteur de voix attendu (systeme, service), pas piper"},
      {"volume=\x1b[2J", "❌ valeur refusée pour volume: un nombre réel attendu, pas \\u{001B}[2J"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.argument);
    test::TempDir dir;
    const Sortie s = lancer(dir, c.argument);
    EXPECT_EQ(s.code, 2);
    EXPECT_THAT(s.err, testing::StartsWith(c.raison));
    EXPECT_THAT(s.err, testing::Not(testing::HasSubstr("Usage")));
    EXPECT_EQ(s.out, "");
    EXPECT_FALSE(std::filesystem::exists(dir / ".nerio_data" / "config.json"));
  }
}

// The edges of each range are the page's own values, and stay accepted.
TEST(CliReglages, bornes_et_valeurs_connues_acceptees) {
  for (const char* argument : {"volume=0", "volume=1", "vitesse=100", "vitesse=250", "ia_creativite=0",
                               "ia_creativite=1", "langue=pl", "reponse_longueur=courte",
                               "reconnaissance=integree", "reconnaissance=service", "voix_moteur=service",
                               "reconnaissance_adresse=http://127.0.0.1:9000/v1", "reconnaissance_modele=tiny"}) {
    SCOPED_TRACE(argument);
    test::TempDir dir;
    EXPECT_EQ(lancer(dir, argument).code, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / ".nerio_data" / "config.json"));
  }
}

// A key never seen is refused, and shown back with its control characters written out.
TEST(CliReglages, cle_inconnue_refusee_et_montree_echappee) {
  test::TempDir dir;
  const Sortie s = lancer(dir, "cl\x1b[31mé\u202e=1");
  EXPECT_EQ(s.code, 2);
  EXPECT_THAT(s.err, testing::HasSubstr("réglage inconnu: cl\\u{001B}[31mé\\u{202E}"));
  EXPECT_EQ(s.err.find('\x1b'), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / ".nerio_data" / "config.json"));
}

// config.json holds what a hand edit left (kept, as any extra member is),
// close to its cap: a value that would take it past the cap, where it would no
// longer be read back, is refused and the file stays as it was, byte for byte.
TEST(CliReglages, valeur_qui_passerait_le_plafond_du_fichier_refusee) {
  test::TempDir dir;
  std::filesystem::create_directories(dir / ".nerio_data");
  // Close enough to the cap that a value a Windows command line can carry
  // (32 767 characters at most) takes it past.
  const std::string fichier = "{\n  \"note_a_la_main\": \"" + std::string(1040000, 'n') + "\"\n}";
  std::ofstream(dir / ".nerio_data" / "config.json", std::ios::binary) << fichier;
  const Sortie s = lancer(dir, "mot_activation=" + std::string(20000, 'a'));
  EXPECT_EQ(s.code, 2);
  EXPECT_THAT(s.err,
              testing::HasSubstr("❌ valeur refusée pour mot_activation: config.json dépasserait 1 Mio"));
  EXPECT_EQ(lire_fichier(dir / ".nerio_data" / "config.json"), fichier);
  // Smaller, the same change goes in beside the hand-written member.
  const Sortie petite = lancer(dir, "mot_activation=" + std::string(1000, 'a'));
  EXPECT_EQ(petite.code, 0) << petite.err;
  const auto relu = load_config(dir / ".nerio_data" / "config.json");
  EXPECT_EQ(relu["mot_activation"], std::string(1000, 'a'));
  EXPECT_EQ(relu["note_a_la_main"], std::string(1040000, 'n'));
}

}  // namespace
}  // namespace nerio
