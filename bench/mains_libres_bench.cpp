// Hands-free latencies on real components (run under scripts/with-test-env,
// with DISPLAY naming an X server for the key):
//  - key press and release through the X server to the global key's callback;
//  - the microphone's start (call to the first samples) and its end once the
//    key is let go (finir to the recording's return);
//  - a stop of the voice to the last loud sample heard on the test sink's
//    monitor (espeak-ng through PortAudio into PulseAudio).
#include <benchmark/benchmark.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include <array>
#include <csignal>
#include <vector>

#include "core/console.h"
#include "core/settings.h"
#include "platform/raccourci_global.h"
#include "testkit/clavier_x.h"
#include "voice/audio_capture.h"
#include "voice/audio_env.h"
#include "voice/espeak_engine.h"
#include "voice/speech_output.h"

namespace {

using Horloge = std::chrono::steady_clock;
using namespace std::chrono_literals;

// ---------------------------------------------------------------- the key

struct Evenements {
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::pair<bool, Horloge::time_point>> vus;
};

void BM_touche_vers_rappel(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no DISPLAY");
    return;
  }
  Evenements ev;
  nerio::platform::RaccourciGlobal raccourci([&](bool enfonce) {
    std::lock_guard lock(ev.m);
    ev.vus.emplace_back(enfonce, Horloge::now());
    ev.cv.notify_all();
  });
  if (raccourci.enregistrer(nerio::platform::lire_combinaison("Ctrl+Alt+K")).etat !=
      nerio::platform::EtatRaccourci::actif) {
    state.SkipWithError("the key could not be taken");
    return;
  }
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const xcb_keycode_t ctrl = nerio::test::code_de(c, 0xffe3), alt = nerio::test::code_de(c, 0xffe9),
                      touche = nerio::test::code_de(c, 'k');
  const bool appui = state.range(0) == 1;
  auto taper = [&](std::uint8_t type, xcb_keycode_t k) {
    xcb_test_fake_input(c, type, k, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  };
  for (auto _ : state) {
    taper(XCB_KEY_PRESS, ctrl);
    taper(XCB_KEY_PRESS, alt);
    std::unique_lock lock(ev.m);
    ev.vus.clear();
    lock.unlock();
    const auto debut_appui = Horloge::now();
    taper(XCB_KEY_PRESS, touche);
    xcb_flush(c);
    lock.lock();
    ev.cv.wait_for(lock, 2s, [&] { return !ev.vus.empty(); });
    lock.unlock();
    const auto debut_relache = Horloge::now();
    taper(XCB_KEY_RELEASE, touche);
    taper(XCB_KEY_RELEASE, alt);
    taper(XCB_KEY_RELEASE, ctrl);
    xcb_flush(c);
    lock.lock();
    ev.cv.wait_for(lock, 2s, [&] { return ev.vus.size() >= 2; });
    if (ev.vus.size() < 2) {
      state.SkipWithError("an event never came");
      break;
    }
    const auto d = appui ? ev.vus[0].second - debut_appui : ev.vus[1].second - debut_relache;
    state.SetIterationTime(std::chrono::duration<double>(d).count());
  }
  xcb_disconnect(c);
}
BENCHMARK(BM_touche_vers_rappel)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("appui")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

// ---------------------------------------------------------------- the microphone

// Feeds the test server's pipe source at the pace of real time, as a microphone would.
class MicroAuRythme {
 public:
  MicroAuRythme() {
    const char* fifo = std::getenv("NERIA_TEST_MIC_FIFO");
    if (fifo == nullptr) return;
    fd_ = open(fifo, O_WRONLY | O_NONBLOCK);
    if (fd_ < 0) return;
    fil_ = std::thread([this] {
      const std::vector<std::int16_t> bloc(160, 0);  // 10 ms at 16 kHz
      while (!fin_) {
        (void)!write(fd_, bloc.data(), bloc.size() * 2);
        std::this_thread::sleep_for(10ms);
      }
    });
  }
  ~MicroAuRythme() {
    fin_ = true;
    if (fil_.joinable()) fil_.join();
    if (fd_ >= 0) close(fd_);
  }
  bool pret() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::atomic<bool> fin_{false};
  std::thread fil_;
};

// 0: from the call to the first samples (the capture's start);
// 1: from the key let go (fin) to the recording's return.
void BM_micro(benchmark::State& state) {
  MicroAuRythme micro;
  if (!micro.pret()) {
    state.SkipWithError("needs scripts/with-test-env");
    return;
  }
  nerio::console_vers(nullptr);
  for (auto _ : state) {
    std::atomic<bool> fin{false};
    if (state.range(0) == 0) {
      const auto debut = Horloge::now();
      const auto r = nerio::enregistrer_micro(1, 16000, 5s);
      if (!r) state.SkipWithError("no recording");
      state.SetIterationTime(std::chrono::duration<double>(Horloge::now() - debut).count());
    } else {
      Horloge::time_point lache;
      std::thread lacher([&] {
        std::this_thread::sleep_for(300ms);
        lache = Horloge::now();
        fin = true;
      });
      const auto r = nerio::enregistrer_micro(16000 * 60, 16000, 70s, &fin);
      const auto fini = Horloge::now();
      lacher.join();
      if (!r) state.SkipWithError("no recording");
      state.SetIterationTime(std::chrono::duration<double>(fini - lache).count());
    }
  }
}
BENCHMARK(BM_micro)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("fin")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// ---------------------------------------------------------------- the voice

class SortieComptee : public nerio::SortieAudio {
 public:
  SortieComptee(std::unique_ptr<nerio::SortieAudio> vraie, std::shared_ptr<std::atomic<std::size_t>> n)
      : vraie_(std::move(vraie)), n_(std::move(n)) {}
  void ouvrir(int f) override { vraie_->ouvrir(f); }
  void ecrire(std::span<const std::int16_t> e) override {
    vraie_->ecrire(e);
    *n_ += e.size();
  }
  void terminer() override { vraie_->terminer(); }
  void interrompre() noexcept override { vraie_->interrompre(); }

 private:
  std::unique_ptr<nerio::SortieAudio> vraie_;
  std::shared_ptr<std::atomic<std::size_t>> n_;
};

// 0: from arreter to the last loud sample on the monitor; 1: to the worker
// being idle again (the sentence ended, the queue empty).
void BM_arret_voix(benchmark::State& state) {
  if (std::getenv("NERIA_TEST_PULSE") == nullptr) {
    state.SkipWithError("needs scripts/with-test-env");
    return;
  }
  nerio::console_vers(nullptr);
  const auto dossier =
      std::filesystem::temp_directory_path() / ("neria-arret-bench-" + std::to_string(getpid()));
  nerio::Settings settings(dossier / "config.json", nerio::config_par_defaut());
  auto ecrits = std::make_shared<std::atomic<std::size_t>>(0);
  nerio::SpeechOutput voix(settings, [ecrits] {
    return std::make_unique<nerio::EspeakEngine>(
        std::make_unique<SortieComptee>(nerio::sortie_portaudio(), ecrits));
  });
  nerio::test::EcouteHautParleur ecoute;
  std::this_thread::sleep_for(300ms);
  for (auto _ : state) {
    *ecrits = 0;
    voix.parler(
        "Voici une longue réponse qui parle du temps qu'il fait, des restaurants du quartier et de "
        "la musique que tu aimes, pour avoir le temps de l'arrêter en plein milieu.");
    // A second of samples written, and the sink has been playing a while.
    while (*ecrits < 22050) std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(500ms);
    const auto arret = Horloge::now();
    voix.arreter();
    voix.attendre_fin(5s);
    const auto muet = Horloge::now();
    std::this_thread::sleep_for(700ms);  // long past any sample still on its way
    const auto d = state.range(0) == 0 ? ecoute.dernier_fort() - arret : muet - arret;
    state.SetIterationTime(std::max(0.0, std::chrono::duration<double>(d).count()));
  }
  std::filesystem::remove_all(dossier);
}
BENCHMARK(BM_arret_voix)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("moteur")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

}  // namespace

BENCHMARK_MAIN();
