#include "core/time_format.h"

#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

#include "platform/local_time.h"

namespace nerio {

std::string format_heure_locale(const char* format, std::chrono::system_clock::time_point t) {
  const std::time_t tt = std::chrono::system_clock::to_time_t(t);
  const std::tm tm = platform::heure_locale(tt);
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << std::put_time(&tm, format);
  return out.str();
}

std::string format_heure_locale(const char* format) {
  return format_heure_locale(format, std::chrono::system_clock::now());
}

}  // namespace nerio
