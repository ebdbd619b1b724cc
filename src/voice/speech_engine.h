#pragma once
// The text-to-speech engine as the speech worker drives it. An engine belongs
// to the thread that created it: only that thread calls it, for its whole life.
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace nerio {

struct VoixInstallee {
  std::string nom;                   // display name, e.g. "French (France)"
  std::string identifiant;           // what choisir_voix takes
  std::vector<std::string> langues;  // e.g. {"fr-fr", "fr"}; may be empty
};

// The voice settings an engine speaking through a speech service reads.
struct ReglagesVoix {
  std::string moteur;  // "systeme" or "service"
  std::string adresse;
  std::string modele;
  std::string nom;
};

// Every operation throws (std::runtime_error or std::system_error) when the
// engine refuses it; the caller then stops the engine and moves on.
class SpeechEngine {
 public:
  virtual ~SpeechEngine() = default;
  virtual std::vector<VoixInstallee> voix() = 0;
  virtual void choisir_voix(const std::string& identifiant) = 0;
  virtual void regler_vitesse(double mots_par_minute) = 0;
  virtual void regler_volume(double fraction) = 0;  // 0 silent .. 1 full
  // Returns once the text has been spoken to the end.
  virtual void dire(std::string_view texte) = 0;
  // Best effort: drops whatever is still being synthesised or played.
  virtual void arreter() = 0;
  // Given before each text; engines without a service ignore it.
  virtual void regler_voix(const ReglagesVoix& /*reglages*/) {}

  // The one call another thread may make: the text being spoken ends as soon
  // as the engine next looks (between pieces of audio), and so does every
  // later dire until the owning thread calls reprendre.
  // An engine that hands texts to another one passes these on to it.
  virtual void couper() noexcept { coupe_.store(true); }
  virtual void reprendre() noexcept { coupe_.store(false); }

 protected:
  bool coupe() const noexcept { return coupe_.load(); }

 private:
  std::atomic<bool> coupe_{false};
};

}  // namespace nerio
