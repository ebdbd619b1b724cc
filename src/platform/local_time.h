#pragma once
// The local clock's calendar fields, thread-safe (the C library's localtime
// shares one buffer between callers).
#include <ctime>

namespace nerio::platform {

// Local calendar time of `t` in the system's time zone; all zero when the
// system cannot convert it.
std::tm heure_locale(std::time_t t);

}  // namespace nerio::platform
