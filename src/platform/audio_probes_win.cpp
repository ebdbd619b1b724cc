#include "platform/audio_probes.h"

namespace nerio::platform {

void faire_taire_les_sondes_audio() {}  // the Windows host APIs print nothing

NomPourLesSondes::NomPourLesSondes() = default;
NomPourLesSondes::~NomPourLesSondes() = default;

}  // namespace nerio::platform
