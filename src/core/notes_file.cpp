#include "core/notes_file.h"

#include "core/json_file.h"
#include "platform/text_encoding.h"

namespace nerio {
namespace {

// CR LF, CR and LF alike become one "\n".
std::string lignes_unix(std::string_view t) {
  std::string out;
  out.reserve(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < t.size() && t[i + 1] == '\n') ++i;
    } else {
      out.push_back(t[i]);
    }
  }
  return out;
}

}  // namespace

std::string notes_depuis_octets(std::string_view octets) {
  return lignes_unix(platform::depuis_encodage_systeme(octets));
}

std::string notes_vers_octets(std::string_view texte_utf8) {
  return platform::vers_encodage_systeme(avec_fins_de_ligne(lignes_unix(texte_utf8) + "\n"));
}

}  // namespace nerio
