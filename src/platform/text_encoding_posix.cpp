#include <stdexcept>

#include "platform/text_encoding.h"

namespace nerio::platform {

namespace {

// Length of the well-formed UTF-8 sequence at `i`, or 0 with `mauvais` set to
// the length of its longest ill-formed prefix (at least 1), which becomes one
// U+FFFD.
std::size_t _sequence(std::string_view s, std::size_t i, std::size_t& mauvais) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = b(i);
  if (b0 < 0x80) return 1;
  std::size_t n = 0;
  unsigned char bas = 0x80, haut = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    if (b0 == 0xE0) bas = 0xA0;   // overlong
    if (b0 == 0xED) haut = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    if (b0 == 0xF0) bas = 0x90;   // overlong
    if (b0 == 0xF4) haut = 0x8F;  // above U+10FFFF
  } else {
    mauvais = 1;
    return 0;
  }
  for (std::size_t k = 1; k < n; ++k) {
    const bool ok = i + k < s.size() &&
                    (k == 1 ? b(i + k) >= bas && b(i + k) <= haut : b(i + k) >= 0x80 && b(i + k) <= 0xBF);
    if (!ok) {
      mauvais = k;
      return 0;
    }
  }
  return n;
}

}  // namespace

std::string vers_encodage_systeme(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t mauvais = 0;
    const std::size_t n = _sequence(utf8, i, mauvais);
    if (n == 0) throw std::runtime_error("texte UTF-8 invalide à l'octet " + std::to_string(i));
    i += n;
  }
  return std::string(utf8);
}

std::optional<std::string> essayer_encodage_systeme(std::string_view utf8) {
  return vers_encodage_systeme(utf8);  // UTF-8 holds every character
}

std::string depuis_encodage_systeme(std::string_view octets) {
  std::string out;
  out.reserve(octets.size());
  for (std::size_t i = 0; i < octets.size();) {
    std::size_t mauvais = 0;
    const std::size_t n = _sequence(octets, i, mauvais);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      i += mauvais;
    } else {
      out.append(octets.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace nerio::platform
