#include <pthread.h>

#include "platform/thread_name.h"

namespace nerio::platform {

void nommer_fil(const char* nom) noexcept {
#if defined(__APPLE__)
  pthread_setname_np(nom);
#else
  pthread_setname_np(pthread_self(), nom);
#endif
}

std::string nom_du_fil() {
  char nom[64] = {};
  if (pthread_getname_np(pthread_self(), nom, sizeof nom) != 0) return {};
  return nom;
}

}  // namespace nerio::platform
