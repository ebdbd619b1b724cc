#include "auth/base64.h"

#include <array>
#include <cstdint>

namespace nerio::auth {

namespace {

std::string encoder(std::string_view octets, const char* alphabet, bool remplissage) {
  std::string out;
  out.reserve((octets.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= octets.size(); i += 3) {
    const auto v = static_cast<std::uint32_t>(static_cast<unsigned char>(octets[i]) << 16 |
                                              static_cast<unsigned char>(octets[i + 1]) << 8 |
                                              static_cast<unsigned char>(octets[i + 2]));
    for (int k = 18; k >= 0; k -= 6) out.push_back(alphabet[(v >> k) & 63]);
  }
  const std::size_t reste = octets.size() - i;
  if (reste > 0) {
    std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(octets[i]) << 16);
    if (reste == 2) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(octets[i + 1]) << 8);
    out.push_back(alphabet[(v >> 18) & 63]);
    out.push_back(alphabet[(v >> 12) & 63]);
    if (reste == 2) out.push_back(alphabet[(v >> 6) & 63]);
    if (remplissage) out.append(reste == 1 ? "==" : "=");
  }
  return out;
}

}  // namespace

std::string base64(std::string_view octets) {
  return encoder(octets, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", true);
}

std::string base64url(std::string_view octets) {
  return encoder(octets, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", false);
}

std::optional<std::string> depuis_base64(std::string_view texte) {
  while (!texte.empty() && texte.back() == '=') texte.remove_suffix(1);
  if (texte.size() % 4 == 1) return std::nullopt;
  std::string out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (const char c : texte) {
    int v = -1;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+' || c == '-')
      v = 62;
    else if (c == '/' || c == '_')
      v = 63;
    if (v < 0) return std::nullopt;
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  return out;
}

}  // namespace nerio::auth
