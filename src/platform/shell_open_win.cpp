#include <windows.h>
// after windows.h, which they rely on
#include <objbase.h>
#include <shellapi.h>

#include <string>
#include <system_error>

#include "platform/shell_open.h"

namespace nerio::platform {

Ouverture ouvrir_dossier(const std::filesystem::path& dossier, std::chrono::milliseconds) {
  std::error_code ec;
  if (dossier.empty() || !std::filesystem::is_directory(dossier, ec)) {
    return {false, "pas un dossier"};
  }
  const std::filesystem::path absolu = std::filesystem::absolute(dossier, ec);
  if (ec) return {false, ec.message()};
  const std::wstring w = absolu.lexically_normal().wstring();
  // Shell extensions of the file manager are COM objects.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const auto r =
      reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", w.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (SUCCEEDED(com)) CoUninitialize();
  if (r > 32) return {true, {}};
  return {false, "ShellExecute a échoué (code " + std::to_string(r) + ")"};
}

}  // namespace nerio::platform
