#pragma once
// The SAPI 5 synthesiser over COM (Windows). Create, use and destroy it on one
// thread that has COM initialised as a single-threaded apartment.
#include <memory>

#include "voice/speech_engine.h"

namespace nerio {

class SapiEngine final : public SpeechEngine {
 public:
  SapiEngine();  // throws std::system_error when the voice object cannot be created
  ~SapiEngine() override;

  // Voices of the voice token category: the token's description, its
  // identifier, and its Language attribute as locale names (40C gives fr-FR).
  std::vector<VoixInstallee> voix() override;
  void choisir_voix(const std::string& identifiant) override;
  // SAPI's rate 0 speaks at about 180 words per minute and every step of its
  // -10..10 scale multiplies the speed by 3^(1/10), so 10 steps triple it:
  // rate = round(10 * log3(wpm / 180)), clamped to -10..10.
  void regler_vitesse(double mots_par_minute) override;
  // The fraction times 100 on SAPI's 0..100 scale.
  void regler_volume(double fraction) override;
  void dire(std::string_view texte) override;
  void arreter() override;

  static int rang_vitesse(double mots_par_minute);  // the rate mapping above

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace nerio
