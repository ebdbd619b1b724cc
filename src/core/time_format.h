#pragma once
// Local date and time formatted with the C library's default ("C" locale)
// names, whatever locale the window toolkit has set for the process.
#include <chrono>
#include <string>

namespace nerio {

std::string format_heure_locale(const char* format, std::chrono::system_clock::time_point t);
std::string format_heure_locale(const char* format);  // now

}  // namespace nerio
