#include <windows.h>

#include <string>
#include <system_error>

#include "platform/processes.h"

namespace nerio::platform {

void fermer_navigateur() {
  // The full path, so a taskkill.exe beside the program or in the current
  // folder is never the one started.
  wchar_t systeme[MAX_PATH] = {};
  const UINT n = GetSystemDirectoryW(systeme, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "taskkill");
  }
  const std::wstring programme = std::wstring(systeme, n) + L"\\taskkill.exe";
  std::wstring ligne = L"taskkill /IM chrome.exe /F";  // CreateProcessW may write into it

  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(programme.c_str(), ligne.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &si, &pi)) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "taskkill");
  }
  WaitForSingleObject(pi.hProcess, INFINITE);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

std::vector<int> processus_nommes(const std::string&) {
  return {};
}

}  // namespace nerio::platform
