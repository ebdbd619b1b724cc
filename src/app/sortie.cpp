#include "app/sortie.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace nerio::app {

void quitter_sans_attendre(int code) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::quick_exit(code);
}

}  // namespace nerio::app
