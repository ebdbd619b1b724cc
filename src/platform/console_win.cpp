#include <fcntl.h>
#include <io.h>

#include "platform/windows_h.h"
// after windows.h, which it relies on
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>
#include <streambuf>

#include "platform/console.h"
#include "platform/ligne_bornee.h"
#include "platform/wide_win.h"

namespace nerio::platform {

namespace {

bool est_console(HANDLE h) {
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

// Where the last whole UTF-8 sequence of `s` ends: a character cut between
// two writes waits for its other bytes.
std::size_t fin_des_sequences_entieres(const std::string& s) {
  const std::size_t n = s.size();
  for (std::size_t k = 1; k <= 3 && k <= n; ++k) {
    const auto b = static_cast<unsigned char>(s[n - k]);
    if ((b & 0xC0) == 0x80) continue;
    const std::size_t longueur = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return longueur > k ? n - k : n;
  }
  return n;
}

bool ecrire_octets(HANDLE h, const std::string& octets) {
  for (std::size_t fait = 0; fait < octets.size();) {
    DWORD n = 0;
    if (!WriteFile(h, octets.data() + fait, static_cast<DWORD>(octets.size() - fait), &n, nullptr))
      return false;
    fait += n;
  }
  return true;
}

bool ecrire_console(HANDLE h, const std::wstring& w) {
  for (std::size_t fait = 0; fait < w.size();) {
    DWORD n = 0;
    if (!WriteConsoleW(h, w.data() + fait, static_cast<DWORD>(w.size() - fait), &n, nullptr) || n == 0)
      return false;
    fait += n;
  }
  return true;
}

// The UTF-8 text written to std::cout or std::cerr, handed on at each line
// end and each flush: to a console as UTF-16, to a file or a pipe as UTF-8
// with the platform's line end.
class TamponConsole : public std::streambuf {
 public:
  explicit TamponConsole(DWORD flux) : flux_(flux) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return sync() == 0 ? traits_type::not_eof(c) : c;
    const char octet = traits_type::to_char_type(c);
    return xsputn(&octet, 1) == 1 ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    std::lock_guard lock(verrou_);
    attente_.append(s, static_cast<std::size_t>(n));
    if (std::memchr(s, '\n', static_cast<std::size_t>(n)) != nullptr && !vider()) return 0;
    return n;
  }
  int sync() override {
    std::lock_guard lock(verrou_);
    return vider() ? 0 : -1;
  }

 private:
  bool vider() {
    HANDLE h = GetStdHandle(flux_);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) {
      attente_.clear();  // no such stream: nothing to write to
      return true;
    }
    if (est_console(h)) {
      const std::size_t fin = fin_des_sequences_entieres(attente_);
      const bool ok = ecrire_console(h, vers_large(attente_.substr(0, fin)));
      attente_.erase(0, fin);
      return ok;
    }
    std::string octets;
    octets.reserve(attente_.size() + 8);
    for (const char c : attente_) {
      if (c == '\n') octets += '\r';
      octets += c;
    }
    attente_.clear();
    return ecrire_octets(h, octets);
  }

  DWORD flux_;
  std::mutex verrou_;
  std::string attente_;
};

std::string depuis_page(UINT page, const std::string& octets) {
  const int taille = static_cast<int>(octets.size());
  const int n = MultiByteToWideChar(page, 0, octets.data(), taille, nullptr, 0);
  if (n <= 0) return octets;
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(page, 0, octets.data(), taille, w.data(), n);
  return depuis_large(w);
}

bool utf8_valide(const std::string& s) {
  return s.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()),
                                          nullptr, 0) > 0;
}

bool lire_ligne_console(HANDLE h, std::string& ligne) {
  static std::wstring reste;  // what a read brought after the line end
  std::wstring w;
  for (;;) {
    const auto fin = reste.find(L'\n');
    if (fin != std::wstring::npos) {
      w += reste.substr(0, fin);
      reste.erase(0, fin + 1);
      break;
    }
    w += reste;
    reste.clear();
    wchar_t tampon[1024];
    DWORD lu = 0;
    if (!ReadConsoleW(h, tampon, 1024, &lu, nullptr) || lu == 0) {
      if (w.empty()) return false;
      break;
    }
    reste.assign(tampon, lu);
  }
  if (!w.empty() && w.back() == L'\r') w.pop_back();
  if (!w.empty() && w.front() == L'\x1A') return false;  // Ctrl+Z: the end of typed input
  ligne = depuis_large(w);
  return true;
}

}  // namespace

std::vector<std::string> arguments_utf8(int, char**) {
  std::vector<std::string> out;
  int n = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &n);
  if (args == nullptr) return out;
  for (int i = 1; i < n; ++i) out.push_back(depuis_large(args[i]));
  LocalFree(args);
  return out;
}

void preparer_console() {
  // Never destroyed: threads that outlive main may still write.
  static auto* sortie = new TamponConsole(STD_OUTPUT_HANDLE);
  static auto* erreur = new TamponConsole(STD_ERROR_HANDLE);
  std::cout.rdbuf(sortie);
  std::cerr.rdbuf(erreur);
  std::clog.rdbuf(erreur);
  _setmode(_fileno(stdin), _O_BINARY);
}

void rattacher_console_parente() {
  const auto absent = [](DWORD flux) {
    HANDLE h = GetStdHandle(flux);
    return h == nullptr || h == INVALID_HANDLE_VALUE;
  };
  // A stream redirected to a file or a pipe stays there.
  if (!absent(STD_OUTPUT_HANDLE) && !absent(STD_ERROR_HANDLE)) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;  // started from Explorer: no console
  for (const DWORD flux : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    if (!absent(flux)) continue;
    HANDLE h = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) SetStdHandle(flux, h);
  }
}

bool entree_interactive() {
  return est_console(GetStdHandle(STD_INPUT_HANDLE));
}

Lecture lire_ligne(std::string& ligne, std::size_t max_octets) {
  HANDLE h = GetStdHandle(STD_INPUT_HANDLE);
  if (est_console(h)) {
    // Typed by hand: the console's own line is bounded by what a person types.
    if (!lire_ligne_console(h, ligne)) return Lecture::Fin;
    return ligne.size() > max_octets ? Lecture::TropLongue : Lecture::Ligne;
  }
  const Lecture l = detail::lire_ligne_bornee(std::cin, ligne, max_octets);
  if (l != Lecture::Ligne) return l;
  if (!utf8_valide(ligne)) {
    const UINT page = GetConsoleCP();
    ligne = depuis_page(page != 0 ? page : CP_ACP, ligne);
  }
  return Lecture::Ligne;
}

std::string_view touches_fin_de_saisie() {
  return "Ctrl+Z puis Entrée";
}

}  // namespace nerio::platform
