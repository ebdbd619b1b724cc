// The note rule with text the system's code page cannot hold, and with a
// notes file the user made read-only.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/console.h"
#include "core/json_file.h"
#include "core/notes_file.h"
#include "platform/text_encoding.h"
#include "reply_bench.h"

namespace nerio {
namespace {

namespace fs = std::filesystem;

TEST(RegleNote, une_note_hors_de_la_page_de_codes_est_gardee_avec_les_anciennes) {
  Banc b;
  const fs::path f = b.dir / "data" / "notes.txt";
  fs::create_directories(f.parent_path());
  std::ofstream(f, std::ios::binary) << platform::vers_encodage_systeme("é") << fin_de_ligne();
  EXPECT_EQ(b.dire("note Łódź 😀 日本"), "📝 Note: Łódź 😀 日本");
  EXPECT_EQ(b.dire("note café"), "📝 Note: café");
  const std::string octets = lire_fichier(f).value_or("");
  const std::string texte = notes_depuis_octets(octets);
  EXPECT_THAT(texte, testing::StartsWith("é\n["));
  EXPECT_THAT(texte, testing::HasSubstr("] Łódź 😀 日本\n["));
  EXPECT_THAT(texte, testing::EndsWith("] café\n"));
  // Only where the code page could not hold it does the file change encoding.
  const bool ansi = !platform::essayer_encodage_systeme("日本").has_value();
  EXPECT_EQ(notes_en_utf8(octets), ansi);
}

TEST(RegleNote, un_fichier_en_lecture_seule_donne_l_excuse_et_sa_raison) {
  Banc b;
  const fs::path f = b.dir / "data" / "notes.txt";
  fs::create_directories(f.parent_path());
  std::ofstream(f, std::ios::binary) << "avant" << fin_de_ligne();
  const std::string avant = lire_fichier(f).value_or("");
  fs::permissions(f, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  std::ostringstream console;
  console_vers(&console);
  EXPECT_EQ(b.dire("note café"), "😅 Oups, j'ai eu un petit bug! Réessaie.");
  EXPECT_EQ(b.dire("note Łódź 😀 日本"), "😅 Oups, j'ai eu un petit bug! Réessaie.");
  console_vers(nullptr);
  EXPECT_THAT(console.str(), testing::HasSubstr("en lecture seule"));
  EXPECT_EQ(lire_fichier(f).value_or(""), avant);
  fs::permissions(f, fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace
}  // namespace nerio
