#include <unistd.h>

#include <iostream>

#include "platform/console.h"

namespace nerio::platform {

std::vector<std::string> arguments_utf8(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void preparer_console() {}

void rattacher_console_parente() {}

bool entree_interactive() {
  return ::isatty(STDIN_FILENO) != 0;
}

bool lire_ligne(std::string& ligne) {
  if (!std::getline(std::cin, ligne)) return false;
  if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
  return true;
}

std::string_view touches_fin_de_saisie() {
  return "Ctrl+D";
}

}  // namespace nerio::platform
