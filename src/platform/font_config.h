#pragma once
// The system's font configuration loaded ahead of need. On Linux the first
// text measured makes fontconfig read its XML files and caches, several
// milliseconds of a start-up; begun on a thread of its own at the start of
// the program, that overlaps the work done before the first text. Windows'
// fonts need no such step: both calls do nothing there, and nothing either
// in a program without fontconfig loaded (the console one).
#include <string>
#include <vector>

namespace nerio::platform {

// Starts loading the configuration; once.
void charger_config_polices();
// Waits until it is loaded; returns at once when it was never started.
void attendre_config_polices();

// The files of the installed font `famille` in the style `style`, as the
// font configuration lists them; none where there is no such configuration
// (Windows, a program without fontconfig) or no such font.
std::vector<std::string> fichiers_police(const std::string& famille, const std::string& style);

}  // namespace nerio::platform
