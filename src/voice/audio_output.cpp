#include "voice/audio_output.h"

#include <portaudio.h>

#include <atomic>
#include <stdexcept>
#include <string>

#include "core/console.h"
#include "voice/portaudio_session.h"

namespace nerio {

namespace {

std::runtime_error erreur_pa(const char* etape, PaError err) {
  return std::runtime_error(std::string(etape) + ": " + Pa_GetErrorText(err));
}

// Said once, not at every reply, and again only after an output came back.
std::atomic<bool> absence_signalee{false};

void signaler_absence() {
  if (!absence_signalee.exchange(true)) console_ligne(TEXTE_SANS_SORTIE_AUDIO);
}

class SortiePortAudio final : public SortieAudio {
 public:
  ~SortiePortAudio() override { interrompre(); }

  void ouvrir(int frequence) override {
    interrompre();
    std::lock_guard lock(voix_detail::verrou_portaudio());
    const PaDeviceIndex appareil = Pa_GetDefaultOutputDevice();
    const PaDeviceInfo* info = appareil == paNoDevice ? nullptr : Pa_GetDeviceInfo(appareil);
    if (info == nullptr) {
      signaler_absence();
      throw std::runtime_error("sortie audio: aucun périphérique");
    }
    // The device's low latency and 10 ms buffers: a stop then silences what
    // is queued at once, and a short write does not wait for a long period.
    PaStreamParameters sortie{appareil, 1, paInt16, info->defaultLowOutputLatency, nullptr};
    PaStream* flux = nullptr;
    PaError err = Pa_OpenStream(&flux, nullptr, &sortie, frequence,
                                static_cast<unsigned long>(frequence / 100), paNoFlag, nullptr, nullptr);
    if (err != paNoError) {
      signaler_absence();
      throw erreur_pa("sortie audio", err);
    }
    err = Pa_StartStream(flux);
    if (err != paNoError) {
      Pa_CloseStream(flux);
      signaler_absence();
      throw erreur_pa("sortie audio", err);
    }
    flux_ = flux;
    absence_signalee = false;
  }

  void ecrire(std::span<const std::int16_t> echantillons) override {
    if (flux_ == nullptr) throw std::runtime_error("sortie audio fermée");
    const PaError err =
        Pa_WriteStream(flux_, echantillons.data(), static_cast<unsigned long>(echantillons.size()));
    // An underflow only means a gap was heard; the text goes on.
    if (err != paNoError && err != paOutputUnderflowed) throw erreur_pa("écriture audio", err);
  }

  void terminer() override {
    if (flux_ == nullptr) return;
    const PaError err = Pa_StopStream(flux_);  // waits until the buffers have played
    fermer();
    if (err != paNoError) throw erreur_pa("fin audio", err);
  }

  void interrompre() noexcept override {
    if (flux_ == nullptr) return;
    Pa_AbortStream(flux_);
    fermer();
  }

 private:
  void fermer() noexcept {
    std::lock_guard lock(voix_detail::verrou_portaudio());
    Pa_CloseStream(flux_);
    flux_ = nullptr;
  }

  voix_detail::SessionPortAudio session_;
  PaStream* flux_ = nullptr;
};

}  // namespace

std::unique_ptr<SortieAudio> sortie_portaudio() {
  return std::make_unique<SortiePortAudio>();
}

}  // namespace nerio
