#pragma once
// Finds the spoken phrase in a recorded clip by frame energy. The threshold
// follows the ambient level: it starts from the quiet end of the clip's frame
// energies and keeps adapting over the quiet frames before the phrase.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace nerio {

struct ReglagesDetecteur {
  double trame_s = 0.02;       // analysis frame
  double attente_max_s = 3.0;  // the phrase must start within this much audio
  double pause_fin_s = 0.8;    // this much quiet ends the phrase
  double amorce_s = 0.3;       // kept before the first loud frame (soft onsets)
  double traine_s = 0.25;      // kept after the last loud frame (soft endings)
  double parole_min_s = 0.1;   // less loud audio than this is a click, not a phrase
  double seuil_min = 250;      // RMS floor on the 16-bit scale
  double facteur = 3.0;        // loud = RMS above ambient level x facteur
  double adaptation = 0.05;    // share of each quiet frame in the ambient level
};

struct Phrase {
  std::size_t debut = 0;  // first sample
  std::size_t fin = 0;    // one past the last sample
  bool finie = false;     // ended by the pause, not cut by the end of the clip
};

// For a recording still going on: true once what was recorded so far holds
// a whole phrase (its ending pause heard), or shows that none will start in
// time. More audio would change nothing then.
bool phrase_terminee(std::span<const std::int16_t> debut_du_clip, int frequence,
                     const ReglagesDetecteur& reglages = {});

std::optional<Phrase> detecter_phrase(std::span<const std::int16_t> clip, int frequence,
                                      const ReglagesDetecteur& reglages = {});

}  // namespace nerio
