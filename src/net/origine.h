#pragma once
// Where a request goes, as far as a secret is concerned: the scheme, the host
// and the port of an address (its origin). A key belongs to one origin, and
// never travels in clear beyond this machine.
#include <optional>
#include <string>
#include <string_view>

namespace nerio::net {

struct Origine {
  std::string schema;  // "http", "https", lower case
  std::string hote;    // lower case; an IPv6 address between brackets
  long port = 0;       // the scheme's own when the address names none

  bool operator==(const Origine&) const = default;
  // "https://api.example.com:443": one text per origin, ports always written.
  std::string texte() const;
};

// The origin as libcurl itself reads the address (so what is checked is what
// is reached); nothing when it is not an http or https address.
std::optional<Origine> origine_de(std::string_view adresse);

// localhost, 127.0.0.0/8 or ::1: the traffic never leaves this machine.
bool boucle_locale(const Origine& o);

// Empty when a key may be sent to `adresse` (https, or plain http to this
// machine); otherwise why not, in French, naming the origin.
std::string refus_cle_en_clair(std::string_view adresse);

}  // namespace nerio::net
