#include "app/window/sortie.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace nerio::app {

void quitter_sans_attendre(int code) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  // _Exit rather than quick_exit: nothing is registered with at_quick_exit, and
  // the C runtime of mingw-w64 has no quick_exit.
  std::_Exit(code);
}

}  // namespace nerio::app
