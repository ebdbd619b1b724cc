// The hour and date rules: which one a message reaches, and what each says.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reply_bench.h"
#include "testkit/correspond.h"

namespace nerio {
namespace {

const char* const HEURE = "🕐 Il est [0-9]{2}:[0-9]{2}:[0-9]{2}!";
const char* const DATE = "📅 [A-Z][a-z]+ [0-9]{2} [A-Z][a-z]+ [0-9]{4}!";

TEST(ReglesHeureDate, l_heure_passe_avant_la_date_et_la_date_avant_la_note) {
  struct Cas {
    const char* message;
    const char* attendu;
  };
  const std::vector<Cas> cas = {
      {"quelle heure est-il", HEURE},
      {"quel jour sommes-nous", DATE},
      {"la date", DATE},
      {"une mise à jour ? update", DATE},  // "date" inside a word still counts
      // Both triggers: the hour rule is asked first, wherever the words sit.
      {"la date et l'heure", HEURE},
      {"quel jour et à quelle heure", HEURE},
      {"heure, date", HEURE},
      // The date rule comes before the note rule ("note " with its blank).
      {"note la date", DATE},
      {"note l'heure", HEURE},
  };
  Banc b;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.message);
    EXPECT_THAT(b.dire(c.message), test::Correspond(c.attendu));
  }
  EXPECT_FALSE(std::filesystem::exists(b.dir / "data" / "notes.txt")) << "a note was taken";
}

}  // namespace
}  // namespace nerio
