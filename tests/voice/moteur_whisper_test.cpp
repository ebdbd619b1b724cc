// The built-in recognizer: the conversion's arithmetic, the download of a
// model from a hub (progress, stop, refusals), and Whisper tiny run in this
// process on speech espeak-ng synthesised.
#include "voice/moteur_whisper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numeric>

#include "core/text.h"
#include "net/http.h"
#include "peers/hub_peer.h"
#include "testkit/temp_dir.h"
#include "voice/audio_env.h"
#include "voice/modele_tiny.h"
#include "voice/modeles_whisper.h"
#include "voice/whisper_conversion.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace nerio {
namespace {

// The two near-one values are ties that pull in opposite directions. 1.00048828125 is 1 + 2^-11,
// halfway between 0x3C00 and 0x3C01, and goes down; 1.00146484375 is 1 + 3*2^-11, halfway between
// 0x3C01 and 0x3C02, and goes up. Rounding ties always one way would fail one of them.
TEST(ConversionWhisper, demi_precision_arrondie_au_plus_proche) {
  const std::vector<std::pair<float, std::uint16_t>> cas = {
      {0.0F, 0x0000},        {-0.0F, 0x8000},    {1.0F, 0x3C00},         {-2.0F, 0xC000},
      {65504.0F, 0x7BFF},    {65520.0F, 0x7C00},  // past the largest half: infinity
      {1e-8F, 0x0000},       {5.9604645e-8F, 0x0001},  // the smallest subnormal
      {0.333333343F, 0x3555}, {1.00048828125F, 0x3C00},  // a tie goes to the even neighbour
      {1.00146484375F, 0x3C02}, {INFINITY, 0x7C00},
  };
  for (const auto& [x, h] : cas) EXPECT_EQ(demi_precision(x), h) << x;
  // A NaN has no single encoding, so only its shape is checked: every exponent bit set, and a
  // mantissa that is not zero, since a zero one would read back as infinity.
  EXPECT_EQ(demi_precision(NAN) & 0x7C00, 0x7C00);
  EXPECT_NE(demi_precision(NAN) & 0x03FF, 0);
}

TEST(ConversionWhisper, jetons_en_octets) {
  // The byte alphabet moves unprintable bytes up by 0x100: U+0120 stands for 0x20, a space, and
  // U+010A for 0x0A, a newline. A character outside the alphabet, such as U+20AC, maps to no byte
  // and must throw.
  EXPECT_EQ(octets_du_jeton("Ġheure"), " heure");
  EXPECT_EQ(octets_du_jeton("Ã©"), "é");  // two bytes of UTF-8, each a letter of the alphabet
  EXPECT_EQ(octets_du_jeton("Ċ"), "\n");
  EXPECT_THROW(octets_du_jeton("€"), std::runtime_error);
}

// Each filter is a triangle of unit area in Hz, the next one a little higher.
TEST(ConversionWhisper, filtres_mel_triangles_d_aire_unite) {
  const auto w = filtres_mel(80);
  // One row per filter, 201 frequency bins each: at 40 Hz apart they cover 0 to 8000 Hz.
  ASSERT_EQ(w.size(), 80u * 201u);
  int crete_avant = -1;
  for (int m = 0; m < 80; ++m) {
    const float* rang = w.data() + m * 201;
    const int crete = static_cast<int>(std::max_element(rang, rang + 201) - rang);
    // Equality is allowed because low filters sit so close together that two neighbours can peak
    // in the same 40 Hz bin.
    EXPECT_GE(crete, crete_avant) << m;
    crete_avant = crete;
    const int largeur = static_cast<int>(std::count_if(rang, rang + 201, [](float x) { return x > 0; }));
    // The sum times the 40 Hz bin width approximates the triangle's area. With fewer than four
    // bins above zero the sampling is too coarse for that, so those filters are held only to the
    // peak order.
    if (largeur >= 4) {
      EXPECT_NEAR(std::accumulate(rang, rang + 201, 0.0) * 40.0, 1.0, 0.1) << m;
    }
  }
}

// The model files are loaded once for the suite and shared by its tests, while each test gets its
// own empty directory to download into.
class Modele : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { fichiers_ = new auto(test::fichiers_tiny()); }
  void SetUp() override {
    // An empty map means a file could not be fetched. A fatal failure in SetUp keeps the test body
    // from running, so no test starts without its files.
    ASSERT_FALSE(fichiers_->empty()) << "whisper-tiny could not be had from " << adresse_hub();
  }
  static std::map<std::string, std::shared_ptr<const std::string>>* fichiers_;
  test::TempDir dossier_;
};
std::map<std::string, std::shared_ptr<const std::string>>* Modele::fichiers_ = nullptr;

// Downloaded from a hub with its progress, converted, then run on speech.
TEST_F(Modele, telecharge_converti_et_reconnait_une_phrase_dite) {
  peers::HubPeer hub(*fichiers_);
  OptionsTelechargement o;
  o.hub = hub.adresse();
  std::vector<ProgresModele> vus;
  o.progres = [&](const ProgresModele& p) { vus.push_back(p); };
  const auto r = telecharger_modele(*modele_whisper("tiny"), dossier_.path(), o);
  ASSERT_TRUE(r.reussi) << r.raison;
  EXPECT_EQ(r.fichier, dossier_ / "ggml-whisper-tiny.bin");
  ASSERT_FALSE(vus.empty());
  // Progress may stand still between two reports but must not go back, even where the download
  // gives way to the conversion.
  for (std::size_t i = 1; i < vus.size(); ++i) ASSERT_GE(vus[i].fraction, vus[i - 1].fraction);
  EXPECT_DOUBLE_EQ(vus.back().fraction, 1.0);
  EXPECT_TRUE(vus.back().conversion);
  // Searching from the end finds the last report of the download phase, where the bytes received
  // must have reached the announced total.
  const auto telecharge = std::find_if(vus.rbegin(), vus.rend(), [](const auto& p) { return !p.conversion; });
  ASSERT_NE(telecharge, vus.rend());
  EXPECT_EQ(telecharge->octets, telecharge->total);
  // Only the model is left, at about the size the settings page announces.
  EXPECT_EQ(std::distance(fs::directory_iterator(dossier_.path()), fs::directory_iterator()), 1);
  EXPECT_NEAR(static_cast<double>(fs::file_size(r.fichier)), static_cast<double>(modele_whisper("tiny")->octets_moteur),
              1e6);

  // The download and conversion are checked in every build; only the recognition below needs the
  // engine.
  if (!moteur_whisper_disponible()) GTEST_SKIP() << "built without whisper.cpp";
  const auto parole = test::parole_synthetique(dossier_.path().string(), "merci beaucoup");
  ASSERT_GT(parole.size(), 8000u);
  MoteurWhisper moteur;
  const auto t = moteur.transcrire(r.fichier, parole, "fr");
  ASSERT_EQ(t.genre, Transcription::Genre::Reconnu) << t.raison;
  // Compared in lower case and as a substring, so capitals or punctuation added by the recognizer
  // do not matter.
  EXPECT_NE(text::minuscules(t.texte).find("merci beaucoup"), std::string::npos) << t.texte;
}

TEST_F(Modele, arret_pendant_le_telechargement_ne_laisse_rien) {
  peers::HubPeer hub(*fichiers_);
  // The hub is slowed so that the stop lands while data is still coming.
  hub.ralentir();
  std::atomic<bool> annule{false};
  OptionsTelechargement o;
  o.hub = hub.adresse();
  o.annule = &annule;
  o.progres = [&](const ProgresModele& p) {
    // The stop is asked from inside the progress callback, past 1 MiB received, so the transfer is
    // certainly under way.
    if (p.octets > (1u << 20)) annule = true;
  };
  const auto debut = std::chrono::steady_clock::now();
  const auto r = telecharger_modele(*modele_whisper("tiny"), dossier_.path(), o);
  EXPECT_FALSE(r.reussi);
  EXPECT_TRUE(r.annule);
  EXPECT_EQ(r.raison, "téléchargement annulé");
  EXPECT_LT(std::chrono::steady_clock::now() - debut, 10s);
  EXPECT_LT(hub.envoyes(), 20u << 20);  // stopped, not read to the end
  EXPECT_TRUE(fs::is_empty(dossier_.path()));
}

TEST_F(Modele, modele_inconnu_du_hub_ou_hub_absent) {
  // Copies the map but not the contents, which are shared pointers; erasing here leaves the
  // suite's files untouched.
  auto sans_poids = *fichiers_;
  sans_poids.erase("openai/whisper-tiny/resolve/main/model.safetensors");
  peers::HubPeer hub(sans_poids);
  OptionsTelechargement o;
  o.hub = hub.adresse();
  auto r = telecharger_modele(*modele_whisper("tiny"), dossier_.path(), o);
  EXPECT_FALSE(r.reussi);
  EXPECT_EQ(r.raison, "model.safetensors refusé par le serveur de modèles (HTTP 404)");
  // The two small files are still on the hub, so this also checks that nothing fetched before the
  // refusal stays behind.
  EXPECT_TRUE(fs::is_empty(dossier_.path()));
  // Relies on nothing listening on local port 9, so the connection is refused at once.
  o.hub = "http://127.0.0.1:9";
  r = telecharger_modele(*modele_whisper("tiny"), dossier_.path(), o);
  EXPECT_EQ(r.raison, "serveur de modèles injoignable : connexion refusée (rien n'écoute à cette adresse)");
}

TEST(ModeleIntegre, fichier_du_reglage) {
  const fs::path d = "/m";
  // An empty setting means the base model, a bare name is trimmed and turned into a file of the
  // models directory, and a path is kept as it is.
  EXPECT_EQ(fichier_modele("", d), d / "ggml-whisper-base.bin");
  EXPECT_EQ(fichier_modele(" small ", d), d / "ggml-whisper-small.bin");
  EXPECT_EQ(fichier_modele("/home/a/ggml-large.bin", d), fs::path("/home/a/ggml-large.bin"));
  // Sizes use decimal units: 147951465 / 10^6 rounds to 148, and 1533000000 / 10^9 to 1.5, written
  // with a comma.
  EXPECT_EQ(taille_lisible(147951465), "148 Mo");
  EXPECT_EQ(taille_lisible(1533000000), "1,5 Go");
}

TEST(ModeleIntegre, fichier_absent_ou_illisible_dit_pourquoi) {
  if (!moteur_whisper_disponible()) GTEST_SKIP() << "built without whisper.cpp";
  test::TempDir d;
  // The temporary stream is destroyed at the end of this statement, so the file is written and
  // closed before the engine opens it.
  std::ofstream(d / "faux.bin") << "pas un modèle";
  MoteurWhisper moteur;
  const std::vector<std::int16_t> phrase(16000, 1000);
  EXPECT_NE(moteur.transcrire(d / "absent.bin", phrase, "fr").raison.find("modèle absent"), std::string::npos);
  EXPECT_NE(moteur.transcrire(d / "faux.bin", phrase, "fr").raison.find("modèle illisible"), std::string::npos);
}

}  // namespace
}  // namespace nerio
