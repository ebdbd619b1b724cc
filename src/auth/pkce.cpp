#include "auth/pkce.h"

#include "auth/base64.h"
#include "auth/sha256.h"
#include "platform/secure_random.h"

namespace nerio::auth {

std::string defi_s256(std::string_view verificateur) {
  return base64url(sha256(verificateur));
}

Pkce nouveau_pkce() {
  Pkce p;
  p.verificateur = base64url(platform::octets_aleatoires(64));
  p.defi = defi_s256(p.verificateur);
  return p;
}

std::string nouvel_etat() {
  return base64url(platform::octets_aleatoires(32));
}

}  // namespace nerio::auth
