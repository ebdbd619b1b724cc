#include <windows.h>

#include <chrono>
#include <thread>

#include "platform/durable_replace.h"

namespace nerio::platform {

namespace {

std::error_code derniere_erreur() {
  const DWORD e = GetLastError();
  return {static_cast<int>(e != 0 ? e : ERROR_WRITE_FAULT), std::system_category()};
}

}  // namespace

std::error_code ecrire_sur_disque(const std::filesystem::path& chemin, std::string_view octets) {
  HANDLE h =
      CreateFileW(chemin.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return derniere_erreur();
  std::error_code ec;
  while (!octets.empty() && !ec) {
    const DWORD morceau = octets.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(octets.size());
    DWORD ecrits = 0;
    if (!WriteFile(h, octets.data(), morceau, &ecrits, nullptr) || ecrits == 0) {
      ec = derniere_erreur();
    } else {
      octets.remove_prefix(ecrits);
    }
  }
  // Without this the bytes may sit in the system's cache when the rename is
  // already on the disk.
  if (!ec && !FlushFileBuffers(h)) ec = derniere_erreur();
  if (!CloseHandle(h) && !ec) ec = derniere_erreur();
  return ec;
}

std::error_code remplacer_durablement(const std::filesystem::path& source,
                                      const std::filesystem::path& cible) {
  // Write-through: the call returns once the move is on the disk. Windows
  // refuses to replace a file that a reader holds open (without delete
  // sharing, as the C++ streams open it); readers close at once, so try again
  // for a while: under load a reader that comes back often can hold the name
  // for more than a second in all.
  for (int essai = 0;; ++essai) {
    if (MoveFileExW(source.c_str(), cible.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return {};
    const DWORD e = GetLastError();
    if ((e != ERROR_ACCESS_DENIED && e != ERROR_SHARING_VIOLATION) || essai >= 500) {
      SetLastError(e);
      return derniere_erreur();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace nerio::platform
