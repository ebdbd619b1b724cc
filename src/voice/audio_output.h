#pragma once
// Where synthesised samples go: 16-bit mono at the synthesiser's rate.
#include <cstdint>
#include <memory>
#include <span>

namespace nerio {

class SortieAudio {
 public:
  virtual ~SortieAudio() = default;
  virtual void ouvrir(int frequence) = 0;                               // throws when no device
  virtual void ecrire(std::span<const std::int16_t> echantillons) = 0;  // blocks; throws
  virtual void terminer() = 0;                                          // returns once all is played
  virtual void interrompre() noexcept = 0;                              // drops what is left
};

// The console line when no sound can be played (no device, or it refuses).
inline constexpr const char* TEXTE_SANS_SORTIE_AUDIO =
    "🔇 Aucune sortie audio : les réponses ne sont pas lues à voix haute.";

// The default output device through PortAudio, with blocking writes. The first
// failure to open it says so on the console, once.
// Throws std::runtime_error when PortAudio cannot start.
std::unique_ptr<SortieAudio> sortie_portaudio();

}  // namespace nerio
