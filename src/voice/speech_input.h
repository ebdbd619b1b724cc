#pragma once
// Spoken input: a fixed-length recording, the phrase found in it, and its
// transcript from the recognition service, lower-cased.
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/settings.h"
#include "voice/service_transcription.h"

namespace nerio {

class SpeechOutput;

class SpeechInput {
 public:
  struct Options {
    std::string api_key;                                                    // GOOGLE_SPEECH_API_KEY
    std::string url = "https://speech.googleapis.com/v1/speech:recognize";  // NERIA_SPEECH_URL
    // The transcription service's key (reconnaissance "service"), read when
    // a phrase goes to it; may block on the keyring. Empty function: none.
    std::function<std::string()> cle_service{};
    // The built-in engine (reconnaissance "integree"): the phrase at 16 kHz
    // and a language code give a transcript or why not. Empty: not built in.
    std::function<Transcription(std::span<const std::int16_t>, std::string_view)> integree{};
    // The service's deadlines; tests shorten them.
    OptionsTranscription service{};
  };
  // From the environment (which ".env" has filled at start-up).
  static Options options_depuis_env();

  SpeechInput(const Settings& settings, Options options);

  // Records `duree` seconds (duree x 16000 samples, the fraction of a sample
  // dropped) and returns what was said in lower case, or empty text on any
  // failure. Blocks for the recording and the service: never call it on the
  // UI thread. Never throws.
  std::string ecouter(double duree = 5);
  // Ends the recording of the ecouter in progress now (the key held to talk
  // was let go): what was recorded so far is the clip. From any thread; no
  // effect on an ecouter that starts later.
  void finir_phrase() { fin_ = true; }
  // Ends the recording of the ecouter in progress, or of the next one, once
  // the phrase has been said (its ending pause heard), or once no phrase has
  // started in time; the duration stays the upper bound. From any thread.
  void finir_avec_la_phrase() { avec_la_phrase_ = true; }
  // The voice that must be silent while the microphone is open: stopped
  // before the recording starts, held until it ends. Must outlive this object.
  void taire_pendant_l_ecoute(SpeechOutput* voix) { voix_ = voix; }

  // The same, with why nothing came back: a French reason, empty on success.
  struct Ecoute {
    std::string texte;
    std::string raison;
  };
  Ecoute ecouter_en_detail(double duree = 5);

 private:
  const Settings& settings_;
  Options options_;
  std::atomic<bool> fin_{false};
  std::atomic<bool> avec_la_phrase_{false};
  SpeechOutput* voix_ = nullptr;
};

}  // namespace nerio
