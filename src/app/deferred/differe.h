#pragma once
// The speech and HTTP libraries are not linked into the window program: their
// functions are defined here, each opening its library (dlopen) at its first
// call and forwarding to it. So they cost nothing before the window shows;
// the first request or utterance, on its own thread, opens them. When a
// library cannot be opened every call reports the library's own failure value
// (no handle, an error code), which the callers already turn into their
// messages.
//
// These definitions are hidden: the libraries, once opened, still bind to
// their own functions.
#include <mutex>

namespace nerio::differe {

struct Bibliotheque {
  const char* fichier;  // its soname
  std::once_flag ouverte;
  void* handle = nullptr;
};

// The address of `nom` in `b`, opening `b` on the first call; nullptr when
// either is missing. Safe from any thread.
void* symbole(Bibliotheque& b, const char* nom);

}  // namespace nerio::differe

// One forwarding function: `ret nom params`, called with `args`, `echec` when
// the library or the function is missing.
#define NERIA_DIFFERE(bib, ret, nom, params, args, echec)                                        \
  extern "C" ret nom params {                                                                    \
    static const auto f = reinterpret_cast<ret(*) params>(::nerio::differe::symbole(bib, #nom)); \
    if (f == nullptr) return echec;                                                              \
    return f args;                                                                               \
  }

// The same for a function returning nothing.
#define NERIA_DIFFERE_VOID(bib, nom, params, args)                                                \
  extern "C" void nom params {                                                                    \
    static const auto f = reinterpret_cast<void(*) params>(::nerio::differe::symbole(bib, #nom)); \
    if (f != nullptr) f args;                                                                     \
  }
