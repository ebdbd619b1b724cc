#include "platform/windows_h.h"

#include <chrono>
#include <thread>

#include "platform/file_read.h"

namespace nerio::platform {

namespace {

HANDLE ouvrir(const std::filesystem::path& chemin) {
  for (int essai = 0;; ++essai) {
    HANDLE h = CreateFileW(chemin.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) return h;
    // Access is refused for a moment to a name whose old file is being
    // deleted by a rename; a folder is refused for good.
    const DWORD e = GetLastError();
    const DWORD attributs = GetFileAttributesW(chemin.c_str());
    const bool dossier = attributs != INVALID_FILE_ATTRIBUTES && (attributs & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if ((e != ERROR_ACCESS_DENIED && e != ERROR_SHARING_VIOLATION) || dossier || essai >= 100)
      return INVALID_HANDLE_VALUE;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

std::optional<std::string> lire_fichier_entier(const std::filesystem::path& chemin) {
  HANDLE h = ouvrir(chemin);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string octets;
  char tampon[64 * 1024];
  bool ok = true;
  for (;;) {
    DWORD lus = 0;
    if (!ReadFile(h, tampon, sizeof tampon, &lus, nullptr)) {
      ok = false;
      break;
    }
    if (lus == 0) break;
    octets.append(tampon, lus);
  }
  CloseHandle(h);
  if (!ok) return std::nullopt;
  return octets;
}

}  // namespace nerio::platform
