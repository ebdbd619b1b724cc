#include "voice/audio_capture.h"

#include <portaudio.h>

#include <algorithm>
#include <thread>

#include "voice/portaudio_session.h"

namespace nerio {

namespace {

class FluxEntree {
 public:
  explicit FluxEntree(int frequence) {
    std::lock_guard lock(voix_detail::verrou_portaudio());
    if (Pa_OpenDefaultStream(&flux_, 1, 0, paInt16, frequence, 1024, nullptr, nullptr) != paNoError) {
      flux_ = nullptr;
      return;
    }
    if (Pa_StartStream(flux_) != paNoError) {
      Pa_CloseStream(flux_);
      flux_ = nullptr;
    }
  }
  ~FluxEntree() {
    if (flux_ == nullptr) return;
    Pa_AbortStream(flux_);
    std::lock_guard lock(voix_detail::verrou_portaudio());
    Pa_CloseStream(flux_);
  }
  FluxEntree(const FluxEntree&) = delete;
  FluxEntree& operator=(const FluxEntree&) = delete;
  PaStream* get() const { return flux_; }

 private:
  PaStream* flux_ = nullptr;
};

}  // namespace

std::optional<std::vector<std::int16_t>> enregistrer_micro(std::size_t n, int frequence,
                                                           std::chrono::milliseconds delai_max,
                                                           const std::atomic<bool>* fin, const Assez& assez) {
  const auto limite = std::chrono::steady_clock::now() + delai_max;
  try {
    voix_detail::SessionPortAudio session;
    FluxEntree flux(frequence);
    if (flux.get() == nullptr) return std::nullopt;
    std::vector<std::int16_t> echantillons(n);
    std::size_t lus = 0;
    std::size_t vu = 0;  // what `assez` was last asked about
    const auto pas = static_cast<std::size_t>(std::max(1, frequence / 20));
    // Read only what is already there, so that a device that stops
    // delivering cannot hold the call past its deadline.
    while (lus < n) {
      if (fin != nullptr && fin->load()) {
        echantillons.resize(lus);
        return echantillons;
      }
      if (std::chrono::steady_clock::now() >= limite) return std::nullopt;
      const signed long dispo = Pa_GetStreamReadAvailable(flux.get());
      if (dispo < 0) return std::nullopt;
      if (dispo == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      const auto a_lire = std::min<std::size_t>(static_cast<std::size_t>(dispo), n - lus);
      const PaError err =
          Pa_ReadStream(flux.get(), echantillons.data() + lus, static_cast<unsigned long>(a_lire));
      // An overflow lost some audio but what was read is good.
      if (err != paNoError && err != paInputOverflowed) return std::nullopt;
      lus += a_lire;
      if (assez && lus < n && lus - vu >= pas) {
        vu = lus;
        if (assez(std::span<const std::int16_t>(echantillons.data(), lus))) {
          echantillons.resize(lus);
          return echantillons;
        }
      }
    }
    return echantillons;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace nerio
