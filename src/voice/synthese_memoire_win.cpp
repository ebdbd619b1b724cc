#include "voice/synthese_memoire.h"

namespace nerio {

// SAPI speaks to the device only here: the settings page then says it has no
// test phrase to send.
std::vector<std::int16_t> synthetiser_en_memoire(std::string_view /*texte*/, std::string_view /*voix*/,
                                                 double /*vitesse*/) {
  return {};
}

}  // namespace nerio
