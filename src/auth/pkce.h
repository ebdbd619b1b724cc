#pragma once
// Proof Key for Code Exchange (S256) and the anti-forgery state of one
// authorization request: fresh random values each time.
#include <string>
#include <string_view>

namespace nerio::auth {

struct Pkce {
  std::string verificateur;  // 86 characters of the URL-safe alphabet (from 64 random bytes)
  std::string defi;          // base64url(SHA-256(verificateur))
};

Pkce nouveau_pkce();
std::string defi_s256(std::string_view verificateur);
// 43 characters from 32 random bytes.
std::string nouvel_etat();

}  // namespace nerio::auth
