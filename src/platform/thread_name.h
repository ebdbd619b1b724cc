#pragma once
// The name of a thread as debuggers and process lists show it.
#include <string>

namespace nerio::platform {

// Names the calling thread (at most 15 bytes are kept on Linux).
void nommer_fil(const char* nom) noexcept;
// The calling thread's name as the system holds it; empty when unknown.
std::string nom_du_fil();

}  // namespace nerio::platform
