#include <windows.h>

#include <system_error>

#include "platform/file_lock.h"

namespace nerio::platform {

namespace {

// The caller names the file: a path in the ANSI code page could not always.
[[noreturn]] void echec() {
  throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "verrou de fichier");
}

}  // namespace

VerrouFichier::VerrouFichier(const std::filesystem::path& chemin) : poignee_(-1) {
  HANDLE h = CreateFileW(chemin.c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) echec();
  OVERLAPPED zone{};  // the first byte; every holder locks the same range
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &zone)) {
    const DWORD err = GetLastError();
    CloseHandle(h);
    SetLastError(err);
    echec();
  }
  poignee_ = reinterpret_cast<std::intptr_t>(h);
}

VerrouFichier::~VerrouFichier() {
  if (poignee_ == -1) return;
  HANDLE h = reinterpret_cast<HANDLE>(poignee_);
  OVERLAPPED zone{};
  UnlockFileEx(h, 0, 1, 0, &zone);
  CloseHandle(h);
}

VerrouFichier::VerrouFichier(VerrouFichier&& autre) noexcept : poignee_(autre.poignee_) {
  autre.poignee_ = -1;
}

std::uint64_t id_processus() {
  return GetCurrentProcessId();
}

bool processus_existe(std::uint64_t id) {
  if (id == 0 || id > 0xFFFFFFFFull) return false;
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
  if (h == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;  // exists, but not ours to open
  // A process object outlives its process while a handle is open: signalled means ended.
  const bool vivant = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  CloseHandle(h);
  return vivant;
}

}  // namespace nerio::platform
