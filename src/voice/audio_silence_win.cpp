#include "voice/audio_silence.h"

namespace nerio::voix_detail {

void faire_taire_les_sondes_audio() {}  // the Windows host APIs print nothing

NomPourLesSondes::NomPourLesSondes() = default;
NomPourLesSondes::~NomPourLesSondes() = default;

}  // namespace nerio::voix_detail
