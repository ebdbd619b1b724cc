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

namespace {

std::string depuis_page(std::string_view octets, UINT page) {
  if (octets.empty()) return {};
  const int taille = static_cast<int>(octets.size());
  // Without MB_ERR_INVALID_CHARS, bytes that do not decode come back as U+FFFD.
  const int n = MultiByteToWideChar(page, 0, octets.data(), taille, nullptr, 0);
  if (n <= 0) throw std::runtime_error("lecture dans la page de codes " + std::to_string(page) + " impossible");
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(page, 0, octets.data(), taille, w.data(), n);
  return depuis_large(w);
}

bool utf8_valide(std::string_view octets) {
  return octets.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, octets.data(),
                                               static_cast<int>(octets.size()), nullptr, 0) > 0;
}

// The ANSI code page of the user's language: the system's default before
// the program declared UTF-8 as its own.
UINT page_de_la_langue() {
  DWORD page = 0;
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                      reinterpret_cast<LPWSTR>(&page), sizeof(page) / sizeof(wchar_t)) == 0 ||
      page == 0 || page == CP_UTF8) {
    return 1252;
  }
  return page;
}

}  // namespace

std::string depuis_encodage_systeme(std::string_view octets) {
  if (GetACP() != CP_UTF8) return depuis_page(octets, CP_ACP);
  // The program's manifest makes UTF-8 its code page, while files written
  // before (or by other programs) are in the language's own: each line that
  // is not UTF-8 is read in that one.
  std::string out;
  out.reserve(octets.size());
  UINT ancienne = 0;
  while (!octets.empty()) {
    const std::size_t fin = octets.find('\n');
    const std::string_view ligne = octets.substr(0, fin == std::string_view::npos ? octets.size() : fin + 1);
    if (utf8_valide(ligne)) {
      out.append(ligne);
    } else {
      if (ancienne == 0) ancienne = page_de_la_langue();
      out += depuis_page(ligne, ancienne);
    }
    octets.remove_prefix(ligne.size());
  }
  return out;
}

}  // namespace nerio::platform
