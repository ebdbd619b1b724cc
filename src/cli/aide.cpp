#include "cli/aide.h"

#include "core/path_text.h"

namespace nerio::cli {

std::string emplacement_des_cles(const AppPaths& chemins) {
  // The folders of this very program (source tree or installed), so the
  // text is right wherever it runs; nothing is created to print it.
  return "\nClés (MIMO_API_KEY, GOOGLE_SPEECH_API_KEY...), lues dans l'environnement puis dans:\n  " +
         utf8(chemins.env_file) + "\nClient OAuth de la connexion Google:\n  " +
         utf8(chemins.private_dir / "google_oauth_client.json") + "\n";
}

}  // namespace nerio::cli
