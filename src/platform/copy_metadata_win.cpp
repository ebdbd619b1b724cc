#include "platform/copy_metadata.h"

#include "platform/windows_h.h"

#include <system_error>

namespace nerio::platform {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void _echec(const char* quoi, const fs::path& p, DWORD err) {
  throw fs::filesystem_error(quoi, p, std::error_code(static_cast<int>(err), std::system_category()));
}

WIN32_FILE_ATTRIBUTE_DATA _lire_attributs(const fs::path& p) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(p.c_str(), GetFileExInfoStandard, &data)) {
    _echec("lecture des attributs", p, ::GetLastError());
  }
  return data;
}

// FILE_WRITE_ATTRIBUTES is granted on read-only files too; backup semantics opens folders.
void _fixer_dates(const fs::path& p, const FILETIME& acces, const FILETIME& ecriture) {
  HANDLE h =
      ::CreateFileW(p.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) _echec("copie des dates", p, ::GetLastError());
  const BOOL ok = ::SetFileTime(h, nullptr, &acces, &ecriture);
  const DWORD err = ::GetLastError();
  ::CloseHandle(h);
  if (!ok) _echec("copie des dates", p, err);
}

constexpr DWORD ATTRIBUTS_COPIES = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                   FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

void _copier_fichier_meta(const fs::path& de, const fs::path& vers) {
  // Read before the copy: reading the content may move the source's access time.
  const WIN32_FILE_ATTRIBUTE_DATA src = _lire_attributs(de);
  const DWORD existant = ::GetFileAttributesW(vers.c_str());
  if (existant != INVALID_FILE_ATTRIBUTES && (existant & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
      (existant & FILE_ATTRIBUTE_READONLY) != 0) {
    // An earlier copy of a read-only file must not block its replacement.
    ::SetFileAttributesW(vers.c_str(), existant & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  }
  // CopyFileW carries the content, the attributes (read-only included) and the write time.
  if (!::CopyFileW(de.c_str(), vers.c_str(), FALSE)) {
    throw fs::filesystem_error("copie du fichier", de, vers,
                               std::error_code(static_cast<int>(::GetLastError()), std::system_category()));
  }
  _fixer_dates(vers, src.ftLastAccessTime, src.ftLastWriteTime);
  // Over an existing file CopyFileW may leave the old file's attributes (it
  // does under Wine): set the source's ourselves.
  DWORD voulu = src.dwFileAttributes & ATTRIBUTS_COPIES;
  if (voulu == 0) voulu = FILE_ATTRIBUTE_NORMAL;
  if (!::SetFileAttributesW(vers.c_str(), voulu)) _echec("copie des attributs", vers, ::GetLastError());
}

ApplicateurMeta _lire_meta_dossier(const fs::path& de) {
  const WIN32_FILE_ATTRIBUTE_DATA src = _lire_attributs(de);
  return [src](const fs::path& vers) {
    _fixer_dates(vers, src.ftLastAccessTime, src.ftLastWriteTime);
    // Only the settable attributes; "normal" stands for none of them.
    DWORD voulu = src.dwFileAttributes & ATTRIBUTS_COPIES;
    if (voulu == 0) voulu = FILE_ATTRIBUTE_NORMAL;
    if (!::SetFileAttributesW(vers.c_str(), voulu)) _echec("copie des attributs", vers, ::GetLastError());
  };
}

}  // namespace nerio::platform
