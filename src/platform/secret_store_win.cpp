#include <windows.h>
// after windows.h, which it relies on
#include <dpapi.h>

#include <stdexcept>
#include <system_error>

#include "platform/secret_store.h"
#include "platform/secure_random.h"

namespace nerio::platform {

namespace {

// The usage goes in as DPAPI's extra entropy: a blob sealed for one usage
// does not open under another.
DATA_BLOB blob(std::string_view octets) {
  DATA_BLOB b;
  b.cbData = static_cast<DWORD>(octets.size());
  b.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(octets.data()));
  return b;
}

std::string prendre(DATA_BLOB& b) {
  std::string out(reinterpret_cast<const char*>(b.pbData), b.cbData);
  SecureZeroMemory(b.pbData, b.cbData);
  LocalFree(b.pbData);
  return out;
}

[[noreturn]] void echec(const char* quoi, const std::filesystem::path& chemin, DWORD err) {
  throw std::system_error(static_cast<int>(err ? err : ERROR_WRITE_FAULT), std::system_category(),
                          std::string(quoi) + " " + chemin.string());
}

}  // namespace

const char* mecanisme_systeme() {
  return "dpapi";
}

SecretScelle sceller_secret(std::string_view usage, std::string_view clair) {
  DATA_BLOB entree = blob(clair);
  DATA_BLOB entropie = blob(usage);
  DATA_BLOB sortie{};
  if (!CryptProtectData(&entree, L"Neria", &entropie, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &sortie))
    throw std::runtime_error("CryptProtectData: erreur " + std::to_string(GetLastError()));
  return {Protection::Systeme, prendre(sortie)};
}

std::optional<std::string> desceller_secret(std::string_view usage, std::string_view scelle) {
  DATA_BLOB entree = blob(scelle);
  DATA_BLOB entropie = blob(usage);
  DATA_BLOB sortie{};
  if (!CryptUnprotectData(&entree, nullptr, &entropie, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &sortie))
    return std::nullopt;
  return prendre(sortie);
}

void ecrire_fichier_prive(const std::filesystem::path& chemin, std::string_view octets) {
  const std::filesystem::path dossier = chemin.parent_path().empty() ? "." : chemin.parent_path();
  std::error_code ec;
  std::filesystem::create_directories(dossier, ec);
  if (ec) echec("création du dossier de", chemin, static_cast<DWORD>(ec.value()));

  std::string suffixe;
  for (const unsigned char c : octets_aleatoires(6)) suffixe += std::to_string(c);
  const std::filesystem::path tmp =
      dossier / (chemin.filename().wstring() + L".tmp" + std::filesystem::path(suffixe).wstring());
  HANDLE h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) echec("ouverture de", tmp, GetLastError());
  bool ok = true;
  for (std::string_view reste = octets; ok && !reste.empty();) {
    DWORD n = 0;
    ok = WriteFile(h, reste.data(), static_cast<DWORD>(reste.size()), &n, nullptr) && n > 0;
    if (ok) reste.remove_prefix(n);
  }
  ok = ok && FlushFileBuffers(h);
  DWORD err = GetLastError();
  ok = CloseHandle(h) && ok;
  if (ok && MoveFileExW(tmp.c_str(), chemin.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return;
  if (ok) err = GetLastError();
  DeleteFileW(tmp.c_str());
  echec(ok ? "remplacement de" : "écriture de", ok ? chemin : tmp, err);
}

}  // namespace nerio::platform
