#include "net/url.h"

namespace nerio::net {

namespace {
bool _non_reserve(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}
}  // namespace

std::string encoder_pourcent(std::string_view valeur) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(valeur.size() * 3);
  for (char ch : valeur) {
    const auto c = static_cast<unsigned char>(ch);
    if (_non_reserve(c)) {
      out += ch;
    } else {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 0x0F];
    }
  }
  return out;
}

std::string requete_url(const std::vector<std::pair<std::string, std::string>>& params) {
  std::string out;
  for (const auto& [nom, valeur] : params) {
    if (!out.empty()) out += '&';
    out += encoder_pourcent(nom);
    out += '=';
    out += encoder_pourcent(valeur);
  }
  return out;
}

}  // namespace nerio::net
