#pragma once
// Opening a web address in the user's default browser.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/ouverture.h"

namespace nerio::platform {

// Only http:// and https:// addresses are handed on: the opener would also run
// a local program or a file given as a path, and an address beginning with "-"
// would read as one of its options.
inline bool est_adresse_web(std::string_view url) {
  auto commence_par = [&](std::string_view prefixe) {
    if (url.size() <= prefixe.size()) return false;
    for (std::size_t i = 0; i < prefixe.size(); ++i) {
      char c = url[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != prefixe[i]) return false;
    }
    return true;
  };
  return commence_par("http://") || commence_par("https://");
}

// Opens the address without a shell: ShellExecuteW("open") on Windows,
// elsewhere `xdg-open <url>` started with an argument vector and waited for
// at most `attente` (see lancer_ouvreur). NERIA_BROWSER_OPENER names another
// opener program. Fails for an address that is not a web address, when the
// opener cannot be started, and when it reports a failure.
Ouverture ouvrir_url(const std::string& url, std::chrono::milliseconds attente = ATTENTE_OUVREUR);

}  // namespace nerio::platform
