#pragma once
// SHA-256 (FIPS 180-4), for the PKCE challenge: the core has no other use for
// a hash and Windows builds carry no crypto library.
#include <string>
#include <string_view>

namespace nerio::auth {

std::string sha256(std::string_view octets);  // the 32-byte digest

}  // namespace nerio::auth
