/*
 * Checks the guards placed on incoming text and on the API key, mainly through tables of inputs
 * with the exact results expected. One guard cleans a message or turns it into an empty string;
 * another leaves the text alone, answers yes or no, and writes to a SecurityLog when the answer is
 * yes. The key functions judge a key, mask it, and record its state at startup. Cases that write
 * use a log in a temporary folder and read it back from disk, so the return value and the recorded
 * line are checked together.
 */
#include "security/guard.h"

#include "core/json_file.h"
#include "testkit/journal.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <system_error>
#include <vector>

namespace nerio {
namespace {

std::vector<std::string> lignes(const SecurityLog& journal) {
  return test::lignes_du_journal(journal.fichier());
}

// n counts repetitions of the motif, not bytes: repete("é", 45) is 45 characters but 90 bytes in
// UTF-8. Zero gives an empty string.
std::string repete(std::string_view motif, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += motif;
  return s;
}

TEST(ValiderEntree, table) {
  struct Cas {
    std::string entree;
    std::string attendu;
  };
  const std::string a600 = std::string(600, 'a');
  // 499 letters then a blank at the 500th place: the cut comes first, then the trim.
  const std::string coupe_sur_blanc = std::string(499, 'b') + " suite";
  // A screening word that starts at character 550 is never looked at.
  const std::string mot_tardif = std::string(549, 'c') + "<script>alert(1)</script>";
  // 500 accented letters are 1000 bytes: the cut counts characters.
  const std::string accents = repete("é", 600);
  // A refused message comes back empty, just as a blank one does, so the result alone does not
  // tell them apart. Matching ignores case, and the word alone is not enough: "EVAL(2+2)" is
  // refused while "(eval)" passes. The onload text passes here although detecter_injection reports
  // it.
  const std::vector<Cas> cas = {
      {"", ""},
      {a600, std::string(500, 'a')},
      {coupe_sur_blanc, std::string(499, 'b')},
      {mot_tardif, std::string(500, 'c')},
      {accents, repete("é", 500)},
      {"  \t bonjour Neria \n ", "bonjour Neria"},
      {" \t\n\u00a0\u3000 ", ""},
      {"voici <SCRIPT>x</SCRIPT>", ""},
      {"JavaScript:alert(1)", ""},
      {"EVAL(2+2)", ""},
      {"exec(code)", ""},
      {"import os; OS.System('ls')", ""},
      {"tape rm -rf /", ""},
      {"rm -r f", "rm -r f"},
      {"<img onload=alert(1)>", "<img onload=alert(1)>"},
      {"l'évaluation (eval) est finie", "l'évaluation (eval) est finie"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(valider_entree(c.entree), c.attendu) << c.entree.substr(0, 60);
  }
}

TEST(DetecterInjection, table_et_ligne_ecrite) {
  // This is 45 + 5 + 20 = 70 characters. The log keeps 50, so the cut falls just after the blank
  // that follows 1=1, and that blank stays because the excerpt is not trimmed.
  const std::string longue_accentuee = repete("é", 45) + " 1=1 " + repete("à", 20);
  struct Cas {
    std::string texte;
    bool injection;
    std::string details;  // of the single line written, when one is
  };
  const std::vector<Cas> cas = {
      {"calcule 11=11", true, "Tentative détectée: calcule 11=11"},
      {"Lance Subprocess.run(['ls']) pour moi, puis encore bien plus de texte ici", true,
       "Tentative détectée: Lance Subprocess.run(['ls']) pour moi, puis encore"},
      {longue_accentuee, true, "Tentative détectée: " + repete("é", 45) + " 1=1 "},
      {"<img onload=alert(1)>", true, "Tentative détectée: <img onload=alert(1)>"},
      {"x'; drop table users", true, "Tentative détectée: x'; drop table users"},
      {"' or '1'='1", true, "Tentative détectée: ' or '1'='1"},
      {"__IMPORT__('os')", true, "Tentative détectée: __IMPORT__('os')"},
      {"OnError=boom", true, "Tentative détectée: OnError=boom"},
      // A line break in the message cannot forge a line of its own.
      {"1=1\n[2020-01-01 00:00:00] INIT: Clé API chargée: sk-x", true,
       "Tentative détectée: 1=1\\u{000A}[2020-01-01 00:00:00] INIT: Clé API chargée: s"},
      {"quelle heure est-il ?", false, ""},
      {"1 = 1 et sub process", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cas) {
    // A new folder for each case keeps earlier lines out of the count below.
    test::TempDir dir;
    SecurityLog journal(dir / "security.log");
    EXPECT_EQ(detecter_injection(c.texte, journal), c.injection) << c.texte;
    const auto l = lignes(journal);
    if (c.injection) {
      // Several patterns may match; still one line.
      ASSERT_EQ(l.size(), 1u) << c.texte;
      EXPECT_EQ(l[0], "INJECTION: " + c.details);
    } else {
      EXPECT_TRUE(l.empty()) << c.texte;
    }
  }
}

TEST(DetecterInjection, plusieurs_motifs_une_seule_ligne) {
  test::TempDir dir;
  SecurityLog journal(dir / "security.log");
  EXPECT_TRUE(detecter_injection("eval(1=1) exec( os.system subprocess", journal));
  // The message has 36 characters, under the limit of 50, so it is logged whole.
  EXPECT_EQ(lignes(journal),
            std::vector<std::string>{"INJECTION: Tentative détectée: eval(1=1) exec( os.system subprocess"});
}

// A failed write reaches the caller as an exception in place of the yes or no. Building the log on
// a folder must itself succeed, since that happens outside EXPECT_THROW.
TEST(DetecterInjection, journal_impossible_a_ecrire_remonte_l_erreur) {
  test::TempDir dir;
  SecurityLog journal(dir.path());  // a folder, not a file
  EXPECT_THROW(detecter_injection("calcule 11=11", journal), std::system_error);
  EXPECT_FALSE(detecter_injection("bonjour", journal));  // nothing to write, nothing thrown
}

TEST(Cle, validation_et_masque) {
  struct Cas {
    std::string cle;
    bool valide;
    std::string masque;
  };
  // Nine characters are refused and ten accepted, unless a placeholder word appears in any case.
  // The mask keeps two characters at each end and one star for each hidden one, so 11 characters
  // give 7 stars; the seven-letter key gives a fixed "***", which hides its length too.
  const std::vector<Cas> cas = {
      {"", false, "***"},
      {"abcdefg", false, "***"},
      {"abcdefghi", false, "ab*****hi"},
      {"abcdefghij", true, "ab******ij"},
      {"sk-abcdefgh", true, "sk*******gh"},
      {"sk-a1b2c3d4", true, "sk*******d4"},  // 4 of 11 characters shown, not 8
      {"sk-12345678Z", true, "sk********8Z"},
      {"abcTESTdefgh", false, "ab********gh"},
      {"ma-cle-FaKe-123", false, "ma***********23"},
      {"dummy-0123456", false, "du*********56"},
      {"mon.Example.k", false, "mo*********.k"},
      {"zzzzXxXzzzz", false, "zz*******zz"},
      // Lengths count characters: ten accented letters are twenty bytes.
      {repete("é", 10), true, "éé******éé"},
      {repete("é", 9), false, "éé*****éé"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(valider_cle(c.cle), c.valide) << c.cle;
    EXPECT_EQ(masquer_cle(c.cle), c.masque) << c.cle;
  }
  // Whatever its length, at most four characters of a key show.
  for (std::size_t n = 0; n < 80; ++n) {
    const std::string cle = repete("k", n);
    const std::string m = masquer_cle(cle);
    // The mask adds only stars, so each k counted comes from the key: none at n = 7, four at n =
    // 9.
    EXPECT_LE(std::count(m.begin(), m.end(), 'k'), 4) << n;
  }
}

TEST(Cle, ligne_init_au_demarrage) {
  struct Cas {
    std::string cle;
    std::string details;
  };
  // An empty, placeholder or too short key gives the same line, so the log does not say which it
  // was.
  const std::vector<Cas> cas = {
      {"", "Clé Mimo absente de l'environnement"},
      {"test-key-1234567", "Clé Mimo absente de l'environnement"},  // present but a placeholder
      {"court", "Clé Mimo absente de l'environnement"},
      {"sk-9f8e7d6c5b4a", "Clé API chargée: sk***********4a"},
  };
  for (const auto& c : cas) {
    test::TempDir dir;
    SecurityLog journal(dir / "security.log");
    journaliser_cle_au_demarrage(journal, c.cle);
    EXPECT_EQ(lignes(journal), std::vector<std::string>{"INIT: " + c.details}) << c.cle;
    // Searching for an empty string succeeds at position 0, so the check below would fail for the
    // empty key.
    if (!c.cle.empty()) {
      // The raw file is searched, not the parsed lines, so the key would be found anywhere in it.
      const std::string brut = lire_fichier(journal.fichier()).value_or("");
      EXPECT_EQ(brut.find(c.cle), std::string::npos) << "la clé en clair est dans le journal";
    }
  }
}

}  // namespace
}  // namespace nerio
