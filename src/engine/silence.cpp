#include "engine/silence.h"

#include <array>
#include <string>
#include <vector>

#include "core/text.h"

namespace nerio {

namespace {

std::vector<std::string> mots(std::string_view message) {
  std::vector<std::string> out;
  std::string mot;
  const std::string bas = text::minuscules(message);
  for (std::size_t i = 0; i < bas.size();) {
    char32_t cp = 0;
    const std::size_t n = text::lire_point(bas, i, cp);
    if (text::est_lettre_ou_chiffre(cp)) {
      mot.append(bas, i, n);
    } else if (!mot.empty()) {
      out.push_back(std::move(mot));
      mot.clear();
    }
    i += n;
  }
  if (!mot.empty()) out.push_back(std::move(mot));
  return out;
}

}  // namespace

bool demande_de_silence(std::string_view message) {
  const std::vector<std::string> m = mots(message);
  bool demande = false;
  for (std::size_t i = 0; i < m.size(); ++i) {
    if (m[i] == "stop" || m[i] == "silence") {
      demande = true;
    } else if (m[i] == "tais" && i + 1 < m.size() && m[i + 1] == "toi") {
      demande = true;
      ++i;
    } else if (m[i] != "neria" && m[i] != "nerio") {
      return false;
    }
  }
  return demande;
}

}  // namespace nerio
