#pragma once
// Local date and time formatted with the C library's default ("C" locale)
// names, whatever locale the window toolkit has set for the process.
#include <chrono>
#include <string>

namespace nerio {

std::string format_heure_locale(const char* format, std::chrono::system_clock::time_point t);
std::string format_heure_locale(const char* format);  // now

// The local date as "%A %d %B %Y": with the C library's English names, or
// with French ones ("lundi 21 décembre 2026") when `francaise`.
std::string format_date(std::chrono::system_clock::time_point t, bool francaise);

}  // namespace nerio
