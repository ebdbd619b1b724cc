#include "voice/portaudio_session.h"

#include <portaudio.h>

#include <stdexcept>
#include <string>

#include "platform/audio_probes.h"

namespace nerio::voix_detail {

std::mutex& verrou_portaudio() {
  static auto* m = new std::mutex;  // outlives main: the speech worker is detached
  return *m;
}

SessionPortAudio::SessionPortAudio() {
  std::lock_guard lock(verrou_portaudio());
  // Asking the version loads PortAudio, and with it ALSA and JACK, where it is
  // opened at first use; their handlers can only be silenced once loaded.
  (void)Pa_GetVersion();
  platform::faire_taire_les_sondes_audio();
  const PaError err = [] {
    const platform::NomPourLesSondes nom;
    return Pa_Initialize();
  }();
  if (err != paNoError) throw std::runtime_error(std::string("PortAudio: ") + Pa_GetErrorText(err));
}

SessionPortAudio::~SessionPortAudio() {
  std::lock_guard lock(verrou_portaudio());
  Pa_Terminate();
}

}  // namespace nerio::voix_detail
