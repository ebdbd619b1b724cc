#include "engine/silence.h"

#include <array>
#include <string>
#include <vector>

#include "core/text.h"

namespace nerio {

bool demande_de_silence(std::string_view message) {
  const std::vector<std::string> m = text::mots(text::minuscules(message));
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
