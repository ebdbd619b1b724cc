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

std::string nom_du_fil() {
  char nom[64] = {};
  if (pthread_getname_np(pthread_self(), nom, sizeof nom) != 0) return {};
  return nom;
}

ApartementCom::ApartementCom() = default;
ApartementCom::~ApartementCom() = default;

}  // namespace nerio::voix_detail
