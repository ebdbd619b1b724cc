#pragma once
// Bytes as lower-case hexadecimal text and back: how sealed secrets and keys
// travel through text (a keyring entry, a JSON file).
#include <optional>
#include <string>
#include <string_view>

namespace nerio::platform {

inline std::string en_hex(std::string_view octets) {
  static constexpr char chiffres[] = "0123456789abcdef";
  std::string out;
  out.reserve(octets.size() * 2);
  for (const unsigned char c : octets) {
    out.push_back(chiffres[c >> 4]);
    out.push_back(chiffres[c & 15]);
  }
  return out;
}

// Nothing for an odd length or a character that is not a lower-case digit.
inline std::optional<std::string> depuis_hex(std::string_view h) {
  if (h.size() % 2 != 0) return std::nullopt;
  const auto valeur = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  out.reserve(h.size() / 2);
  for (std::size_t i = 0; i < h.size(); i += 2) {
    const int a = valeur(h[i]), b = valeur(h[i + 1]);
    if (a < 0 || b < 0) return std::nullopt;
    out.push_back(static_cast<char>(a * 16 + b));
  }
  return out;
}

}  // namespace nerio::platform
