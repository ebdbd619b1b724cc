#include "platform/windows_h.h"
// after windows.h, which they rely on
#include <objbase.h>
#include <shellapi.h>

#include "platform/shell_execute_win.h"

namespace nerio::platform {

namespace {

std::string raison(INT_PTR code) {
  switch (code) {
    case SE_ERR_NOASSOC:
      return "aucun programme n'ouvre ce type d'adresse";
    case SE_ERR_FNF:
    case SE_ERR_PNF:
      return "introuvable";
    case SE_ERR_ACCESSDENIED:
      return "accès refusé";
    case 0:
    case SE_ERR_OOM:
      return "mémoire insuffisante";
    default:
      return "échec";
  }
}

}  // namespace

Ouverture ouvrir_par_le_shell(const std::wstring& cible) {
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const auto r = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", cible.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (SUCCEEDED(com)) CoUninitialize();
  if (r > 32) return {true, {}};
  return {false, "ShellExecute a échoué: " + raison(r) + " (code " + std::to_string(r) + ")"};
}

}  // namespace nerio::platform
