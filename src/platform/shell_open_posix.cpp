#include <string>
#include <system_error>

#include "platform/opener.h"
#include "platform/shell_open.h"

namespace nerio::platform {

Ouverture ouvrir_dossier(const std::filesystem::path& dossier, std::chrono::milliseconds attente) {
  std::error_code ec;
  if (dossier.empty() || !std::filesystem::is_directory(dossier, ec)) {
    return {false, "pas un dossier: '" + dossier.string() + "'"};
  }
  const std::filesystem::path absolu = std::filesystem::absolute(dossier, ec);
  if (ec) return {false, ec.message()};
  return lancer_ouvreur("NERIA_FOLDER_OPENER", absolu.lexically_normal().string(), attente);
}

}  // namespace nerio::platform
