#include "app/deferred/differe.h"

#include <dlfcn.h>

namespace nerio::differe {

void* symbole(Bibliotheque& b, const char* nom) {
  std::call_once(b.ouverte, [&b] { b.handle = dlopen(b.fichier, RTLD_NOW | RTLD_LOCAL); });
  return b.handle != nullptr ? dlsym(b.handle, nom) : nullptr;
}

}  // namespace nerio::differe
