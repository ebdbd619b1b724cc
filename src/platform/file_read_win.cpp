#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/file_read.h"
#include "platform/windows_h.h"

namespace nerio::platform {

namespace {

struct Poignee {
  HANDLE h = INVALID_HANDLE_VALUE;
  ~Poignee() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

}  // namespace

LectureFichier lire_fichier_regulier(const std::filesystem::path& chemin, std::size_t plafond) {
  Poignee f;
  // The link itself is opened, never what it leads to; a named pipe with no
  // server fails at once instead of waiting. No delete sharing: with it a
  // writer's rename over the file fails instead of waiting for the reader.
  const DWORD partage = FILE_SHARE_READ | FILE_SHARE_WRITE;
  const DWORD drapeaux = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
  f.h = CreateFileW(chemin.c_str(), GENERIC_READ, partage, nullptr, OPEN_EXISTING, drapeaux, nullptr);
  // While a writer renames its new version over the file, Windows refuses to
  // open it (access denied) for a moment: that is not "no file".
  // The writer's open handle for that rename refuses sharing the same way.
  const auto passager = [] {
    const DWORD e = GetLastError();
    return e == ERROR_ACCESS_DENIED || e == ERROR_SHARING_VIOLATION;
  };
  for (int essai = 0; f.h == INVALID_HANDLE_VALUE && passager() && essai < 100; ++essai) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    f.h = CreateFileW(chemin.c_str(), GENERIC_READ, partage, nullptr, OPEN_EXISTING, drapeaux, nullptr);
  }
  if (f.h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return {EtatLecture::absent, {}};
    if (err == ERROR_PIPE_BUSY || err == ERROR_BAD_PIPE) return {EtatLecture::special, {}};
    // A folder cannot be opened for reading without backup semantics.
    if (existe_sans_etre_regulier(chemin)) return {EtatLecture::special, {}};
    return {EtatLecture::erreur, {}};
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(f.h) != FILE_TYPE_DISK || !GetFileInformationByHandle(f.h, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
    return {EtatLecture::special, {}};
  const unsigned long long taille =
      (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (taille > plafond) return {EtatLecture::trop_grand, {}};
  LectureFichier r;
  r.etat = EtatLecture::lu;
  r.octets.reserve(static_cast<std::size_t>(taille));
  char tampon[64 * 1024];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(f.h, tampon, sizeof tampon, &n, nullptr)) {
      r.etat = EtatLecture::erreur;
      break;
    }
    if (n == 0) break;
    if (n > plafond - r.octets.size()) {
      r.etat = EtatLecture::trop_grand;
      break;
    }
    r.octets.append(tampon, n);
  }
  if (r.etat != EtatLecture::lu) r.octets.clear();
  return r;
}

std::error_code ajouter_a_fichier_regulier(const std::filesystem::path& chemin, std::string_view octets) {
  if (existe_sans_etre_regulier(chemin)) return std::make_error_code(std::errc::invalid_argument);
  Poignee f;
  f.h = CreateFileW(chemin.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (f.h == INVALID_HANDLE_VALUE) return {static_cast<int>(GetLastError()), std::system_category()};
  if (GetFileType(f.h) != FILE_TYPE_DISK) return std::make_error_code(std::errc::invalid_argument);
  for (std::size_t fait = 0; fait < octets.size();) {
    DWORD n = 0;
    const auto morceau = static_cast<DWORD>(std::min<std::size_t>(octets.size() - fait, 1u << 30));
    if (!WriteFile(f.h, octets.data() + fait, morceau, &n, nullptr))
      return {static_cast<int>(GetLastError()), std::system_category()};
    fait += n;
  }
  return {};
}

bool existe_sans_etre_regulier(const std::filesystem::path& chemin) {
  const DWORD attributs = GetFileAttributesW(chemin.c_str());
  if (attributs == INVALID_FILE_ATTRIBUTES) return false;
  return (attributs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0;
}

}  // namespace nerio::platform
