#pragma once
// One line of a stream, never more than a given number of bytes kept: past
// it the line is given up at once and the rest of it skipped at the next
// read, so an endless line (a pipe from /dev/zero) costs no memory.
#include <istream>
#include <string>

#include "platform/console.h"

namespace nerio::platform::detail {

inline Lecture lire_ligne_bornee(std::istream& in, std::string& ligne, std::size_t max_octets) {
  // The rest of a line given up at the previous read.
  static thread_local bool a_sauter = false;
  ligne.clear();
  std::streambuf* tampon = in.rdbuf();
  for (;;) {
    const int c = tampon->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      if (a_sauter || ligne.empty()) {
        a_sauter = false;
        return Lecture::Fin;
      }
      break;
    }
    if (a_sauter) {
      if (c == '\n') a_sauter = false;
      continue;
    }
    if (c == '\n') break;
    if (ligne.size() >= max_octets) {
      a_sauter = true;
      ligne.clear();
      ligne.shrink_to_fit();
      return Lecture::TropLongue;
    }
    ligne.push_back(static_cast<char>(c));
  }
  if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
  return Lecture::Ligne;
}

}  // namespace nerio::platform::detail
