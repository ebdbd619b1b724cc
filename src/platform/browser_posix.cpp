#include "platform/browser.h"
#include "platform/opener.h"

namespace nerio::platform {

bool ouvrir_url(const std::string& url) {
  if (!est_adresse_web(url)) return false;
  return lancer_ouvreur("NERIA_BROWSER_OPENER", url);
}

}  // namespace nerio::platform
