// The date as the dashboard and the date rule write it, in English (the C
// library's names) and in French.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "core/time_format.h"

namespace nerio {
namespace {

// Noon of a local calendar day.
std::chrono::system_clock::time_point midi(int annee, int mois, int jour) {
  std::tm tm{};
  tm.tm_year = annee - 1900;
  tm.tm_mon = mois - 1;
  tm.tm_mday = jour;
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

TEST(FormatDate, noms_anglais_par_defaut_et_francais_sur_demande) {
  struct Cas {
    int annee, mois, jour;
    const char* anglais;
    const char* francais;
  };
  const std::vector<Cas> cas = {
      {2026, 12, 21, "Monday 21 December 2026", "lundi 21 décembre 2026"},
      {2026, 1, 5, "Monday 05 January 2026", "lundi 05 janvier 2026"},
      {2026, 2, 1, "Sunday 01 February 2026", "dimanche 01 février 2026"},
      {2027, 8, 14, "Saturday 14 August 2027", "samedi 14 août 2027"},
      {2024, 2, 29, "Thursday 29 February 2024", "jeudi 29 février 2024"},
      {2026, 9, 30, "Wednesday 30 September 2026", "mercredi 30 septembre 2026"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.anglais);
    const auto t = midi(c.annee, c.mois, c.jour);
    EXPECT_EQ(format_date(t, false), c.anglais);
    EXPECT_EQ(format_date(t, true), c.francais);
  }
}

}  // namespace
}  // namespace nerio
