#include <dlfcn.h>
#include <errno.h>  // program_invocation_short_name
#include <link.h>

#include <cstdlib>
#include <cstring>

#include "platform/audio_probes.h"

namespace nerio::platform {
namespace {

// ALSA's handler has a variadic signature: its arguments are simply not read.
void alsa_muet(const char*, int, const char*, int, const char*, ...) {}
void jack_muet(const char*) {}

using GestionnaireAlsa = void (*)(const char*, int, const char*, int, const char*, ...);
using FixerAlsa = int (*)(GestionnaireAlsa);
using FixerJack = void (*)(void (*)(const char*));

// Looked up in what is already loaded (PortAudio brings both libraries), so
// neither becomes a dependency of its own, and a build without them is fine.
// A library opened as a dependency of one loaded privately (PortAudio opened
// at first use) is not in the global scope: ask for it by name, never loading it.
// Whether a library of that file name is loaded, asked of the loader's list:
// dlopen with RTLD_NOLOAD still looks for the file on disk, which at every
// start of a program without sound costs more than the rest of a local reply.
bool chargee(const char* bibliotheque) {
  const auto voir = [](dl_phdr_info* info, std::size_t, void* nom) -> int {
    const char* chemin = info->dlpi_name;
    const char* fin = std::strrchr(chemin, '/');
    return std::strcmp(fin != nullptr ? fin + 1 : chemin, static_cast<const char*>(nom)) == 0 ? 1 : 0;
  };
  return ::dl_iterate_phdr(voir, const_cast<char*>(bibliotheque)) != 0;
}

template <class F>
F symbole(const char* bibliotheque, const char* nom) {
  if (void* f = ::dlsym(RTLD_DEFAULT, nom)) return reinterpret_cast<F>(f);
  if (!chargee(bibliotheque)) return nullptr;
  void* h = ::dlopen(bibliotheque, RTLD_LAZY | RTLD_NOLOAD);
  if (h == nullptr) return nullptr;
  void* f = ::dlsym(h, nom);
  ::dlclose(h);  // only drops the count taken above: the library stays loaded
  return reinterpret_cast<F>(f);
}

// Before main, while the process has one thread: setenv is not safe later.
// A JACK client would otherwise try to start a server of its own.
const bool FAIT_AU_DEMARRAGE = [] {
  ::setenv("JACK_NO_START_SERVER", "1", 0);
  faire_taire_les_sondes_audio();
  return true;
}();

}  // namespace

void faire_taire_les_sondes_audio() {
  if (auto fixer = symbole<FixerAlsa>("libasound.so.2", "snd_lib_error_set_handler")) fixer(&alsa_muet);
  if (auto fixer = symbole<FixerJack>("libjack.so.0", "jack_set_error_function")) fixer(&jack_muet);
  if (auto fixer = symbole<FixerJack>("libjack.so.0", "jack_set_info_function")) fixer(&jack_muet);
}

NomPourLesSondes::NomPourLesSondes() : avant_(program_invocation_short_name) {
  static char nom[] = "neria";
  program_invocation_short_name = nom;
}

NomPourLesSondes::~NomPourLesSondes() {
  program_invocation_short_name = avant_;
}

}  // namespace nerio::platform
