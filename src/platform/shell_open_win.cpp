#include <system_error>

#include "platform/shell_execute_win.h"
#include "platform/shell_open.h"

namespace nerio::platform {

Ouverture ouvrir_dossier(const std::filesystem::path& dossier, std::chrono::milliseconds) {
  std::error_code ec;
  if (dossier.empty() || !std::filesystem::is_directory(dossier, ec)) {
    return {false, "pas un dossier"};
  }
  const std::filesystem::path absolu = std::filesystem::absolute(dossier, ec);
  if (ec) return {false, ec.message()};
  // Shell extensions of the file manager are COM objects.
  return ouvrir_par_le_shell(absolu.lexically_normal().wstring());
}

}  // namespace nerio::platform
