#pragma once
// The outcome of handing an address or a folder to the system's opener.
#include <chrono>
#include <string>

namespace nerio::platform {

struct Ouverture {
  bool ok = false;
  std::string raison;  // why it failed, for the console; empty on success
  explicit operator bool() const { return ok; }
};

// How long an opener that is still running may take to report a failure.
// Past it the opening counts as done: some openers wait for the program they
// started, and the caller is never held longer.
inline constexpr std::chrono::milliseconds ATTENTE_OUVREUR{1500};

}  // namespace nerio::platform
