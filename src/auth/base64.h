#pragma once
// Base64 in its two alphabets: the standard one with padding (for bytes kept
// in JSON files) and the URL-safe one without padding (for OAuth values).
#include <optional>
#include <string>
#include <string_view>

namespace nerio::auth {

std::string base64(std::string_view octets);
std::string base64url(std::string_view octets);
// Either alphabet, padding optional; nothing when a character is foreign.
std::optional<std::string> depuis_base64(std::string_view texte);

}  // namespace nerio::auth
