// neria-cli --listen with the built-in recognizer: the model is downloaded
// first (from a local hub, its progress on standard error), then a phrase
// said into the test server's microphone is recognised in this process and
// answered, with nothing reached but 127.0.0.1.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

#include "core/json_file.h"
#include "core/text.h"
#include "peers/hub_peer.h"
#include "testkit/process.h"
#include "testkit/temp_dir.h"
#include "voice/audio_env.h"
#include "voice/modele_tiny.h"
#include "voice/moteur_whisper.h"

using namespace std::chrono_literals;

namespace nerio {
namespace {

TEST(CliEcouteIntegree, telecharge_le_modele_puis_reconnait_la_phrase_dite) {
  if (!test::serveur_audio_de_test()) GTEST_SKIP() << "needs scripts/with-test-env";
  if (!moteur_whisper_disponible()) GTEST_SKIP() << "built without whisper.cpp";
  const auto fichiers = test::fichiers_tiny();
  ASSERT_FALSE(fichiers.empty()) << "whisper-tiny could not be had from the hub";
  peers::HubPeer hub(fichiers);
  test::VerrouAudio verrou;
  test::TempDir dir;
  const std::vector<std::string> env = {"MIMO_API_KEY", "MIMO_API_BASE", "GOOGLE_SPEECH_API_KEY",
                                        "NERIA_SOURCE_DIR=" + dir.path().string(), "HF_ENDPOINT=" + hub.adresse()};
  for (const char* r : {"reconnaissance=integree", "reconnaissance_modele=tiny"})
    ASSERT_EQ(test::executer({{NERIA_CLI_PATH, "--set", r}, env, std::nullopt, dir / "o", dir / "e"}).value_or(-1), 0);

  // espeak-ng's female French voice at 140 words a minute, which tiny hears best.
  const auto parole = [&] {
    const std::string wav = (dir / "p.wav").string(), raw = (dir / "p.raw").string();
    test::Processus e({"espeak-ng", "-v", "fr+f2", "-s", "140", "-w", wav, "quelle heure est-il ?"});
    if (!e.lance() || e.attendre(10s) != 0) return std::vector<std::int16_t>{};
    test::Processus s({"sox", wav, "-r", "16000", "-c", "1", "-b", "16", "-e", "signed", "-t", "raw", raw});
    if (!s.lance() || s.attendre(10s) != 0) return std::vector<std::int16_t>{};
    return test::echantillons_bruts(test::lire_tout(raw));
  }();
  ASSERT_GT(parole.size(), 8000u);
  std::vector<std::int16_t> micro(8000, 0);
  micro.insert(micro.end(), parole.begin(), parole.end());
  micro.resize(7 * 16000, 0);

  const std::string d = dir.path().string();
  const int avant = test::enregistreurs_connectes(d);
  auto cli = std::async(std::launch::async, [&] {
    return test::executer({{NERIA_CLI_PATH, "--listen"}, env, std::nullopt, dir / "stdout", dir / "stderr"}).value_or(-1);
  });
  // The download comes first; the recorder connects once the model is ready.
  ASSERT_TRUE(test::attendre_enregistreur(d, avant + 1, 60s)) << lire_fichier(dir / "stderr").value_or("");
  ASSERT_TRUE(test::ecrire_dans_le_micro(micro, 10s));
  ASSERT_EQ(cli.wait_for(60s), std::future_status::ready);
  const int code = cli.get();
  const std::string out = lire_fichier(dir / "stdout").value_or("");
  const std::string err = lire_fichier(dir / "stderr").value_or("");
  EXPECT_EQ(code, 0) << err;
  EXPECT_THAT(err, testing::HasSubstr("⬇️ Téléchargement du modèle de reconnaissance « tiny » (151 Mo) depuis " +
                                      hub.adresse()));
  EXPECT_THAT(err, testing::HasSubstr("100 %"));
  EXPECT_THAT(err, testing::HasSubstr("✅ Modèle prêt : "));
  // First the phrase as understood, in lower case; then the reply to it.
  const auto fin = out.find('\n');
  ASSERT_NE(fin, std::string::npos) << out;
  const std::string compris = out.substr(0, fin);
  EXPECT_THAT(compris, testing::StartsWith("quelle")) << out;
  EXPECT_EQ(compris, text::minuscules(compris));
  EXPECT_GT(out.size(), fin + 1) << "no reply: " << out;
  // The model stays for the next time.
  EXPECT_TRUE(std::filesystem::exists(dir / ".nerio_data" / "modeles" / "ggml-whisper-tiny.bin"));
}

}  // namespace
}  // namespace nerio
