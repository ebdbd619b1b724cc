// Stopping the voice: the sentence being read ends, the queue empties, and
// what comes later is read as usual.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/console.h"
#include "testkit/moteur_lent.h"
#include "testkit/temp_dir.h"
#include "voice/audio_env.h"
#ifndef _WIN32
#include "voice/espeak_engine.h"
#endif
#include "voice/speech_output.h"

using namespace std::chrono_literals;

namespace nerio {
namespace {

using test::Lectures;
using test::MoteurLent;

class ArretVoix : public ::testing::Test {
 protected:
  ArretVoix() : settings_(dossier_ / "config.json", config_par_defaut()) {}

  bool attendre_debut(std::size_t n) {
    std::unique_lock lock(lectures_->m);
    return lectures_->cv.wait_for(lock, 5s, [&] { return lectures_->commencees.size() >= n; });
  }

  test::TempDir dossier_;
  Settings settings_;
  std::shared_ptr<Lectures> lectures_ = std::make_shared<Lectures>();
  SpeechOutput sortie_{settings_, [l = lectures_] { return std::make_unique<MoteurLent>(l); }};
};

TEST_F(ArretVoix, la_phrase_en_cours_finit_la_file_se_vide_et_la_suite_est_lue) {
  sortie_.parler("une longue phrase");
  ASSERT_TRUE(attendre_debut(1));
  sortie_.parler("deux");
  sortie_.parler("trois");
  sortie_.arreter();
  ASSERT_TRUE(sortie_.attendre_fin(2s)) << "the sentence being read did not end";
  {
    std::lock_guard lock(lectures_->m);
    EXPECT_EQ(lectures_->commencees, std::vector<std::string>{"une longue phrase"});
    EXPECT_EQ(lectures_->coupees, std::vector<std::string>{"une longue phrase"});
  }
  // A stop is no lasting state: the next text is read whole.
  sortie_.parler("court");
  ASSERT_TRUE(sortie_.attendre_fin(2s));
  std::lock_guard lock(lectures_->m);
  EXPECT_EQ(lectures_->commencees, (std::vector<std::string>{"une longue phrase", "court"}));
  EXPECT_EQ(lectures_->coupees.size(), 1u);
}

TEST_F(ArretVoix, arreter_en_silence_ne_coupe_pas_le_texte_suivant) {
  sortie_.arreter();
  sortie_.parler("court");
  ASSERT_TRUE(sortie_.attendre_fin(2s));
  sortie_.arreter();
  sortie_.parler("court");
  ASSERT_TRUE(sortie_.attendre_fin(2s));
  std::lock_guard lock(lectures_->m);
  EXPECT_EQ(lectures_->commencees, (std::vector<std::string>{"court", "court"}));
  EXPECT_TRUE(lectures_->coupees.empty());
}

// A reply spoken in pieces: a stop silences the piece being read and every
// later piece of that reply, whenever it comes; a reply begun after the stop,
// and a text of its own, are read.
TEST_F(ArretVoix, un_arret_fait_taire_la_suite_de_la_reponse_et_d_elle_seule) {
  const auto avant = sortie_.nouveau_tour();  // a reply still being computed
  const auto lue = sortie_.nouveau_tour();
  sortie_.parler("une longue phrase", lue);
  ASSERT_TRUE(attendre_debut(1));
  sortie_.parler("deux", lue);
  sortie_.arreter();
  ASSERT_TRUE(sortie_.attendre_fin(2s));
  // What those replies send afterwards is dropped, in any order.
  sortie_.parler("trois", lue);
  sortie_.parler("la réponse lente", avant);
  const auto apres = sortie_.nouveau_tour();
  sortie_.parler("court", apres);
  sortie_.parler("court");
  ASSERT_TRUE(sortie_.attendre_fin(2s));
  std::lock_guard lock(lectures_->m);
  EXPECT_EQ(lectures_->commencees, (std::vector<std::string>{"une longue phrase", "court", "court"}));
  EXPECT_EQ(lectures_->coupees, std::vector<std::string>{"une longue phrase"});
}

// While the microphone is open nothing starts; what was queued meanwhile is
// read once it closes, unless a stop came first.
TEST_F(ArretVoix, retenue_rien_ne_commence_avant_la_fin_de_l_ecoute) {
  sortie_.retenir(true);
  sortie_.parler("court");
  EXPECT_FALSE(sortie_.attendre_fin(100ms));
  {
    std::lock_guard lock(lectures_->m);
    EXPECT_TRUE(lectures_->commencees.empty());
  }
  EXPECT_TRUE(sortie_.attendre_silence(0ms));
  sortie_.retenir(false);
  ASSERT_TRUE(sortie_.attendre_fin(2s));
  sortie_.retenir(true);
  sortie_.parler("jamais lu");
  sortie_.arreter();
  sortie_.retenir(false);
  ASSERT_TRUE(sortie_.attendre_fin(2s));
  std::lock_guard lock(lectures_->m);
  EXPECT_EQ(lectures_->commencees, std::vector<std::string>{"court"});
}

#ifndef _WIN32  // espeak-ng is the Linux engine
// The real output, noting once a second of samples has gone to it (the test
// server's sink takes a while to start playing).
class SortieEspion : public SortieAudio {
 public:
  SortieEspion(std::unique_ptr<SortieAudio> vraie, std::shared_ptr<std::atomic<bool>> entendue)
      : vraie_(std::move(vraie)), entendue_(std::move(entendue)) {}
  void ouvrir(int f) override { vraie_->ouvrir(f); }
  void ecrire(std::span<const std::int16_t> e) override {
    vraie_->ecrire(e);
    ecrits_ += e.size();
    if (ecrits_ >= 22050) *entendue_ = true;
  }
  void terminer() override { vraie_->terminer(); }
  void interrompre() noexcept override { vraie_->interrompre(); }

 private:
  std::unique_ptr<SortieAudio> vraie_;
  std::shared_ptr<std::atomic<bool>> entendue_;
  std::size_t ecrits_ = 0;
};

// espeak-ng through PortAudio into the test server's sink: after a stop the
// monitor falls silent long before the sentence would have ended.
TEST(ArretVoixReel, espeak_se_tait_sur_la_sortie_audio) {
  if (!test::serveur_audio_de_test()) GTEST_SKIP() << "needs scripts/with-test-env";
  test::VerrouAudio verrou;
  test::TempDir dossier;
  Settings settings(dossier / "config.json", config_par_defaut());
  const std::string enregistrement = (dossier / "spk.raw").string();
  const auto parecord = test::enregistrer_haut_parleur(dossier.path().string(), enregistrement);
  ASSERT_TRUE(parecord);

  auto entendue = std::make_shared<std::atomic<bool>>(false);
  SpeechOutput sortie(settings, [entendue] {
    return std::make_unique<EspeakEngine>(std::make_unique<SortieEspion>(sortie_portaudio(), entendue));
  });
  // About fifteen seconds of speech, then a stop after one second of it.
  sortie.parler(
      "Voici une très longue réponse qui parle du temps qu'il fait, des restaurants du quartier, de la "
      "musique que tu aimes, des notes que tu as prises hier soir et de tout ce qui reste à faire cette "
      "semaine avant les vacances, sans oublier les courses.");
  for (int i = 0; i < 1000 && !*entendue; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(*entendue) << "the sentence never started";
  sortie.arreter();
  ASSERT_TRUE(sortie.attendre_fin(2s)) << "the sentence went on after the stop";
  std::this_thread::sleep_for(1500ms);
  parecord->terminer();

  const auto audio = test::echantillons_bruts(test::lire_tout(enregistrement));
  ASSERT_GT(audio.size(), 16000u);
  // The last loud sample, from the end of the recording.
  std::size_t dernier = 0;
  for (std::size_t i = 0; i < audio.size(); ++i)
    if (std::abs(static_cast<int>(audio[i])) > 1000) dernier = i;
  ASSERT_GT(dernier, 0u) << "nothing was heard before the stop";
  EXPECT_GT(audio.size() - dernier, 8000u) << "still speaking half a second before the recording ended ("
                                           << audio.size() << " samples, last loud one " << dernier << ")";
}

#endif

}  // namespace
}  // namespace nerio
