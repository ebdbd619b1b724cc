#include <windows.h>

#include <stdexcept>

#include "platform/text_encoding.h"
#include "platform/wide_win.h"

namespace nerio::platform {

namespace {

std::wstring _large_strict(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int taille = static_cast<int>(utf8.size());
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), taille, nullptr, 0);
  if (n <= 0) throw std::runtime_error("texte UTF-8 invalide");
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), taille, w.data(), n);
  return w;
}

}  // namespace

std::string vers_encodage_systeme(std::string_view utf8) {
  if (auto octets = essayer_encodage_systeme(utf8)) return *octets;
  throw std::runtime_error("un caractère ne peut pas s'écrire dans la page de codes " +
                           std::to_string(GetACP()));
}

std::optional<std::string> essayer_encodage_systeme(std::string_view utf8) {
  const std::wstring w = _large_strict(utf8);
  if (w.empty()) return std::string();
  const UINT page = GetACP();
  if (page == CP_UTF8) return std::string(utf8);  // a UTF-8 system code page holds everything

  const int taille = static_cast<int>(w.size());
  DWORD options = WC_NO_BEST_FIT_CHARS;  // é must not quietly become e
  BOOL defaut = FALSE;
  int n = WideCharToMultiByte(page, options, w.data(), taille, nullptr, 0, nullptr, &defaut);
  if (n <= 0 && GetLastError() == ERROR_INVALID_FLAGS) {
    options = 0;  // a few code pages take no flags
    defaut = FALSE;
    n = WideCharToMultiByte(page, options, w.data(), taille, nullptr, 0, nullptr, &defaut);
  }
  if (n <= 0)
    throw std::runtime_error("conversion vers la page de codes " + std::to_string(page) + " impossible");
  if (defaut) return std::nullopt;
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(page, options, w.data(), taille, out.data(), n, nullptr, &defaut);
  return out;
}

std::string depuis_encodage_systeme(std::string_view octets) {
  if (octets.empty()) return {};
  const int taille = static_cast<int>(octets.size());
  // Without MB_ERR_INVALID_CHARS, bytes that do not decode come back as U+FFFD.
  const int n = MultiByteToWideChar(CP_ACP, 0, octets.data(), taille, nullptr, 0);
  if (n <= 0) throw std::runtime_error("lecture dans la page de codes du système impossible");
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, octets.data(), taille, w.data(), n);
  return depuis_large(w);
}

}  // namespace nerio::platform
