#pragma once
// google_token.json: the stored sign-in. The credential is sealed for the
// current user (DPAPI on Windows, a key in the Secret Service on Linux); where
// nothing can seal it, the file is owner-only (0600) and the console says so.
// The file is a small JSON envelope:
//   {"protection":"dpapi"|"secret-service","jeton":"<base64 of the sealed bytes>"}
//   {"protection":"permissions","jeton":{ ...the credential... }}
#include <filesystem>
#include <optional>
#include <string>

#include "platform/secret_store.h"

namespace nerio::auth {

// The usage under which the credential is sealed.
inline constexpr const char* USAGE_JETON = "google_token";

// Replaces the file atomically. Throws (std::system_error, std::runtime_error)
// when it cannot be written; the earlier file is then left as it was.
platform::Protection ecrire_jeton(const std::filesystem::path& fichier, const std::string& credential_json);

// The credential's JSON text, or nothing when the file is missing, malformed
// or cannot be opened by this user.
std::optional<std::string> lire_jeton(const std::filesystem::path& fichier);

// What the rest of the program calls being signed in: the file exists, in any form.
bool jeton_present(const std::filesystem::path& fichier);

}  // namespace nerio::auth
