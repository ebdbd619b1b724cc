#pragma once
// POSIX side of the openers (browser, file manager): xdg-open or a program the
// environment names, started without a shell.
#include <chrono>
#include <string>

#include "platform/ouverture.h"

namespace nerio::platform {

// Starts `programme` (or the one named by the environment variable
// `variable_autre` when set) with the single argument `argument`, through
// posix_spawnp and an argument vector, its output sent to standard error.
// Waits at most `attente` for it to end: an exit status other than 0 or a
// signal is a failure; one still running then is left to a detached thread
// that reaps it. A program that cannot be started is a failure too.
Ouverture lancer_ouvreur(const char* variable_autre, const std::string& argument,
                         std::chrono::milliseconds attente);

}  // namespace nerio::platform
