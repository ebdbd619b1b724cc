#pragma once
// Protected storage of a secret for the current user: the sealed bytes go in
// a file of the caller's; only this user on this machine can open them.
//   Windows: sealed with DPAPI for the current user.
//   Linux:   encrypted (AES-256-GCM) with a random key of 256 bits kept in the
//            Secret Service (one key per usage, created on first use).
// Where no Secret Service answers, nothing can seal: the secret comes back as
// it is, marked so, and the caller relies on an owner-only file.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nerio::platform {

enum class Protection {
  Systeme,      // sealed by the system's facility
  Permissions,  // not sealed: only the file's permissions protect it
};

struct SecretScelle {
  Protection protection = Protection::Permissions;
  std::string octets;  // the sealed bytes, or the clear secret under Permissions
};

// The name of the system's facility: "dpapi" or "secret-service".
const char* mecanisme_systeme();

// Seals `clair` under `usage` (which names the purpose: a secret sealed for one
// usage does not open under another). May block on the Secret Service: never
// call it on the UI thread. Throws std::runtime_error when the system's
// facility answers but fails to seal (Windows only; Linux then falls back).
SecretScelle sceller_secret(std::string_view usage, std::string_view clair);

// The clear secret, or nothing when the key is gone, the bytes were altered or
// they were sealed under another usage or for another user.
std::optional<std::string> desceller_secret(std::string_view usage, std::string_view scelle);

// Writes the bytes to a new file beside `chemin`, flushes it and renames it
// over `chemin`, so a failure never leaves a shorter file. POSIX: the file is
// created 0600 and its folder (created when missing) set to 0700. Windows: the
// file takes the ACL of its folder, the user's own profile. Throws
// std::system_error on failure, with the target left as it was.
void ecrire_fichier_prive(const std::filesystem::path& chemin, std::string_view octets);

}  // namespace nerio::platform
