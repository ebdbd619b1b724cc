#pragma once
// The espeak-ng synthesiser. espeak-ng keeps one global state per process, so
// every call of every EspeakEngine goes through one process-wide lock; still,
// an engine belongs to the thread that created it.
#include <memory>

#include "voice/audio_output.h"
#include "voice/speech_engine.h"

namespace nerio {

class EspeakEngine final : public SpeechEngine {
 public:
  // Throws std::runtime_error when espeak-ng or the audio output cannot start.
  explicit EspeakEngine(std::unique_ptr<SortieAudio> sortie);
  ~EspeakEngine() override;

  std::vector<VoixInstallee> voix() override;
  void choisir_voix(const std::string& identifiant) override;
  void regler_vitesse(double mots_par_minute) override;  // espeak's own unit
  void regler_volume(double fraction) override;          // 1.0 is espeak's 100
  void dire(std::string_view texte) override;
  void arreter() override;

 private:
  std::unique_ptr<SortieAudio> sortie_;
  int frequence_ = 0;
};

}  // namespace nerio
