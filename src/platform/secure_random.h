#pragma once
// Random bytes from the operating system's cryptographic generator, for keys,
// nonces and one-time values that an attacker must not guess.
#include <cstddef>
#include <string>

namespace nerio::platform {

// `n` random bytes. Throws std::system_error when the generator fails (it
// never falls back to a weaker source).
std::string octets_aleatoires(std::size_t n);

}  // namespace nerio::platform
