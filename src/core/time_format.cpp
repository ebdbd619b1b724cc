#include "core/time_format.h"

#include <array>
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

std::string format_date(std::chrono::system_clock::time_point t, bool francaise) {
  if (!francaise) return format_heure_locale("%A %d %B %Y", t);
  static constexpr std::array<const char*, 7> JOURS{"dimanche", "lundi",    "mardi", "mercredi",
                                                    "jeudi",    "vendredi", "samedi"};
  static constexpr std::array<const char*, 12> MOIS{"janvier",   "février", "mars",     "avril",
                                                    "mai",       "juin",    "juillet",  "août",
                                                    "septembre", "octobre", "novembre", "décembre"};
  const std::tm tm = platform::heure_locale(std::chrono::system_clock::to_time_t(t));
  // The same fields as the English form, only the names change.
  const std::string jour = format_heure_locale("%d", t);
  return std::string(JOURS.at(static_cast<std::size_t>(tm.tm_wday))) + " " + jour + " " +
         MOIS.at(static_cast<std::size_t>(tm.tm_mon)) + " " + std::to_string(tm.tm_year + 1900);
}

std::string format_heure_locale(const char* format) {
  return format_heure_locale(format, std::chrono::system_clock::now());
}

}  // namespace nerio
