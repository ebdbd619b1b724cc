#include <windows.h>
// after windows.h, which they rely on
#include <objbase.h>
#include <shellapi.h>

#include <string>

#include "platform/browser.h"
#include "platform/wide_win.h"

namespace nerio::platform {

Ouverture ouvrir_url(const std::string& url, std::chrono::milliseconds) {
  if (!est_adresse_web(url)) return {false, "adresse refusée (ni http:// ni https://)"};
  // Some protocol handlers are COM objects; ShellExecute wants COM on the thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const std::wstring w = vers_large(url);
  const auto r =
      reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", w.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (SUCCEEDED(com)) CoUninitialize();
  if (r > 32) return {true, {}};
  return {false, "ShellExecute a échoué (code " + std::to_string(r) + ")"};
}

}  // namespace nerio::platform
