#include <unistd.h>

#include <iostream>

#include "platform/console.h"
#include "platform/ligne_bornee.h"

namespace nerio::platform {

std::vector<std::string> arguments_utf8(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void preparer_console() {}

void rattacher_console_parente() {}

bool entree_interactive() {
  return ::isatty(STDIN_FILENO) != 0;
}

Lecture lire_ligne(std::string& ligne, std::size_t max_octets) {
  return detail::lire_ligne_bornee(std::cin, ligne, max_octets);
}

std::string_view touches_fin_de_saisie() {
  return "Ctrl+D";
}

}  // namespace nerio::platform
