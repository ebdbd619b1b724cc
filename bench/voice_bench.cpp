// Speech output latency (parler to the first samples handed to the audio
// output) and the cost of the phrase detector on a 5-second clip.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <random>

#include "core/console.h"
#include "core/settings.h"
#include "voice/espeak_engine.h"
#include "voice/phrase_detector.h"
#include "voice/speech_output.h"

namespace {

using Horloge = std::chrono::steady_clock;

// Timestamps the first samples of each text, then passes them on.
struct Top {
  std::mutex m;
  std::condition_variable cv;
  bool vu = false;
  Horloge::time_point quand;
};

class SortieChronometree : public nerio::SortieAudio {
 public:
  SortieChronometree(std::shared_ptr<Top> top, std::unique_ptr<nerio::SortieAudio> suite)
      : top_(std::move(top)), suite_(std::move(suite)) {}
  void ouvrir(int f) override {
    premier_ = true;
    if (suite_) suite_->ouvrir(f);
  }
  void ecrire(std::span<const std::int16_t> e) override {
    if (premier_ && !e.empty()) {
      premier_ = false;
      std::lock_guard l(top_->m);
      top_->vu = true;
      top_->quand = Horloge::now();
      top_->cv.notify_all();
    }
    if (suite_) suite_->ecrire(e);
  }
  void terminer() override {
    if (suite_) suite_->terminer();
  }
  void interrompre() noexcept override {
    if (suite_) suite_->interrompre();
  }

 private:
  std::shared_ptr<Top> top_;
  std::unique_ptr<nerio::SortieAudio> suite_;
  bool premier_ = true;
};

// 60 characters of French, as a typical short reply.
constexpr const char* PHRASE = "Il est quinze heures, je t'ouvre YouTube tout de suite, ok ?";

void premier_echantillon(benchmark::State& state, bool portaudio) {
  if (portaudio && std::getenv("NERIA_TEST_PULSE") == nullptr) {
    state.SkipWithError("needs scripts/with-test-env for a real output device");
    return;
  }
  nerio::console_vers(nullptr);
  const auto fichier = std::filesystem::temp_directory_path() / "neria-voice-bench-config.json";
  static nerio::Settings settings(fichier, nerio::config_par_defaut());  // the worker may outlive this call
  auto top = std::make_shared<Top>();
  auto sortie = std::make_unique<nerio::SpeechOutput>(settings, [top, portaudio] {
    return std::make_unique<nerio::EspeakEngine>(std::make_unique<SortieChronometree>(
        top, portaudio ? nerio::sortie_portaudio() : std::unique_ptr<nerio::SortieAudio>()));
  });
  // Warm-up: start the worker and its engine.
  sortie->parler("Bonjour.");
  sortie->attendre_fin(std::chrono::seconds(10));

  for (auto _ : state) {
    {
      std::lock_guard l(top->m);
      top->vu = false;
    }
    const auto debut = Horloge::now();
    sortie->parler(PHRASE);
    std::unique_lock l(top->m);
    if (!top->cv.wait_for(l, std::chrono::seconds(10), [&] { return top->vu; })) {
      state.SkipWithError("no audio came out");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(top->quand - debut).count());
    l.unlock();
    sortie->attendre_fin(std::chrono::seconds(15));
  }
  nerio::console_vers(&std::cout);
}

void BM_parler_premier_echantillon(benchmark::State& state) {
  premier_echantillon(state, false);
}
void BM_parler_premier_echantillon_portaudio(benchmark::State& state) {
  premier_echantillon(state, true);
}
BENCHMARK(BM_parler_premier_echantillon)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_parler_premier_echantillon_portaudio)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_detecter_phrase_5s(benchmark::State& state) {
  constexpr int F = 16000;
  std::vector<std::int16_t> clip;
  std::mt19937 alea(7);
  std::normal_distribution<double> bruit(0, 150);
  for (int i = 0; i < 5 * F; ++i) {
    const double t = static_cast<double>(i) / F;
    const double voix = (t > 1.0 && t < 2.6) ? 5000 * std::sin(2 * M_PI * 200 * t) : 0;
    clip.push_back(static_cast<std::int16_t>(voix + bruit(alea)));
  }
  for (auto _ : state) benchmark::DoNotOptimize(nerio::detecter_phrase(clip, F));
}
BENCHMARK(BM_detecter_phrase_5s)->Unit(benchmark::kMicrosecond);

void BM_texte_pour_la_voix_1000(benchmark::State& state) {
  std::string texte;
  while (texte.size() < 1000) texte += "**Voici** la réponse ✅ : https://exemple.fr/page_1 • détails\n";
  for (auto _ : state) benchmark::DoNotOptimize(nerio::_texte_pour_la_voix(texte));
}
BENCHMARK(BM_texte_pour_la_voix_1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
