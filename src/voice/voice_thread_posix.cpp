#include <pthread.h>

#include "voice/voice_thread.h"

namespace nerio::voix_detail {

void nommer_fil(const char* nom) noexcept {
#if defined(__APPLE__)
  pthread_setname_np(nom);
#else
  pthread_setname_np(pthread_self(), nom);  // at most 15 bytes on Linux
#endif
}

ApartementCom::ApartementCom() = default;
ApartementCom::~ApartementCom() = default;

}  // namespace nerio::voix_detail
