#pragma once
// POSIX side of the openers (browser, file manager): xdg-open or a program the
// environment names, started without a shell.
#include <string>

namespace nerio::platform {

// Starts `programme` (or the one named by the environment variable
// `variable_autre` when set) with the single argument `argument`, through
// posix_spawnp and an argument vector, its output sent to standard error.
// Does not wait: the child is reaped on a detached thread. False when it could
// not be started.
bool lancer_ouvreur(const char* variable_autre, const std::string& argument);

}  // namespace nerio::platform
