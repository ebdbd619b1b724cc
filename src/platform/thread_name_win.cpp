#include <windows.h>

#include <string>

#include "platform/thread_name.h"

namespace nerio::platform {

void nommer_fil(const char* nom) noexcept {
  // SetThreadDescription exists from Windows 10 1607; look it up so that older
  // systems still start.
  using Fonction = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  HMODULE noyau = GetModuleHandleW(L"kernel32.dll");
  if (noyau == nullptr) return;
  auto f = reinterpret_cast<Fonction>(reinterpret_cast<void*>(GetProcAddress(noyau, "SetThreadDescription")));
  if (f == nullptr) return;
  std::wstring large;
  for (const char* p = nom; *p != '\0'; ++p)
    large.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
  f(GetCurrentThread(), large.c_str());
}

std::string nom_du_fil() {
  using Fonction = HRESULT(WINAPI*)(HANDLE, PWSTR*);
  HMODULE noyau = GetModuleHandleW(L"kernel32.dll");
  if (noyau == nullptr) return {};
  auto f = reinterpret_cast<Fonction>(reinterpret_cast<void*>(GetProcAddress(noyau, "GetThreadDescription")));
  PWSTR large = nullptr;
  if (f == nullptr || FAILED(f(GetCurrentThread(), &large)) || large == nullptr) return {};
  std::string nom;
  for (const wchar_t* p = large; *p != L'\0'; ++p) nom.push_back(*p < 0x80 ? static_cast<char>(*p) : '?');
  LocalFree(large);
  return nom;
}

}  // namespace nerio::platform
