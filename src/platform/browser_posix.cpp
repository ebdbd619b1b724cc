#include "platform/browser.h"
#include "platform/opener.h"

namespace nerio::platform {

Ouverture ouvrir_url(const std::string& url, std::chrono::milliseconds attente) {
  if (!est_adresse_web(url)) return {false, "adresse refusée (ni http:// ni https://)"};
  return lancer_ouvreur("NERIA_BROWSER_OPENER", url, attente);
}

}  // namespace nerio::platform
