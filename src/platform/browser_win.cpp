#include "platform/browser.h"
#include "platform/shell_execute_win.h"
#include "platform/wide_win.h"

namespace nerio::platform {

Ouverture ouvrir_url(const std::string& url, std::chrono::milliseconds) {
  if (!est_adresse_web(url)) return {false, "adresse refusée (ni http:// ni https://)"};
  return ouvrir_par_le_shell(vers_large(url));
}

}  // namespace nerio::platform
