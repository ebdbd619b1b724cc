#pragma once
// Reading texts aloud: parler cleans a text and queues it; one worker thread,
// "NeriaVoice", owns the speech engine and speaks the queue in order.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "voice/speech_engine.h"

namespace nerio {

using FabriqueMoteur = std::function<std::unique_ptr<SpeechEngine>()>;  // may throw

// espeak-ng here, SAPI 5 on Windows.
FabriqueMoteur fabrique_moteur_par_defaut();

namespace voix_detail {
struct EtatVoix;
}

class SpeechOutput {
 public:
  // `settings` must outlive this object; the worker stops reading it once this
  // object is gone.
  explicit SpeechOutput(const Settings& settings, FabriqueMoteur fabrique = fabrique_moteur_par_defaut());
  ~SpeechOutput();
  SpeechOutput(const SpeechOutput&) = delete;
  SpeechOutput& operator=(const SpeechOutput&) = delete;

  // One reply, however many pieces it is spoken in. A stop ends every tour
  // opened before it, including the pieces of those replies that come later.
  using Tour = std::uint64_t;
  Tour nouveau_tour();  // safe from any thread

  void parler(std::string_view texte);  // a tour of its own; returns at once; safe from any thread
  // Nothing once `tour` has been stopped.
  void parler(std::string_view texte, Tour tour);
  // Ends the text being spoken, empties the queue and silences every tour
  // opened so far; returns at once, safe from any thread. Tours opened
  // afterwards are spoken as usual.
  void arreter();
  // While held (the microphone is open) nothing starts to be spoken; texts
  // queued meanwhile wait for the release. Holding does not stop: call
  // arreter first. Safe from any thread.
  void retenir(bool tenu);
  // True once the queue is empty and nothing is being spoken, false when the
  // time ran out first.
  bool attendre_fin(std::chrono::milliseconds max);
  // True once nothing is being spoken (queued texts may wait), false when
  // the time ran out first.
  bool attendre_silence(std::chrono::milliseconds max);

 private:
  const Settings& settings_;
  std::shared_ptr<voix_detail::EtatVoix> etat_;
};

// Web addresses become "un lien", markdown and decoration symbols go, white
// space is squeezed and trimmed, and the text is cut at 700 code points.
std::string _texte_pour_la_voix(std::string_view texte);

struct PreferenceVoix {
  std::string_view code;
  std::vector<std::string_view> mots;
};
// Preference words per language code, best first.
const std::vector<PreferenceVoix>& PREFERENCES_VOIX();

// Selects the voice for a language code; returns its identifier, or nothing
// when no voice matches (the engine then keeps its voice).
std::optional<std::string> _choisir_voix(SpeechEngine& moteur, std::string_view code_langue);

}  // namespace nerio
