#pragma once
// Text with the platform's line ends (CR LF on Windows), as the program writes
// its files and its redirected output.
#include <string>
#include <string_view>

#include "core/json_file.h"

namespace nerio::test {

inline std::string en_lignes(std::string_view texte) {
  std::string out;
  for (const char c : texte) {
    if (c == '\n') {
      out += fin_de_ligne();
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace nerio::test
