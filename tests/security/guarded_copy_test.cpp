/*
 * Checks the guarded backup: which file names are refused, what is copied from a source folder to
 * a destination, and what the log says. Banc sets up the paths and the log, the tests fill the
 * folders, run sauvegarde_securisee and compare files and log lines. At the top level, dangerous
 * extensions are blocked, other files are copied over and sub-folders are mirrored whole, except
 * the excluded ones. A failed copy gives false and an ERROR line, while a log that cannot be
 * written throws.
 */
#include "security/guarded_copy.h"

#include "core/json_file.h"
#include "core/path_text.h"
#include "testkit/journal.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace nerio {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> lignes(const SecurityLog& journal) {
  return test::lignes_du_journal(journal.fichier());
}

// Creates the missing parent folders and replaces any earlier content, so tests can build a tree
// file by file in any order.
void ecrire(const fs::path& p, const std::string& octets) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << octets;
}

// A missing file reads as "<absent>", which makes a failed comparison say so and keeps it distinct
// from an empty file.
std::string lire(const fs::path& p) {
  return lire_fichier(p).value_or("<absent>");
}

#ifndef _WIN32
struct Temps {
  timespec acces;
  timespec modif;
};

void fixer_temps(const fs::path& p, Temps t) {
  // utimensat expects the access time first and the modification time second.
  const timespec v[2] = {t.acces, t.modif};
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), v, 0), 0) << p;
}

struct stat lire_stat(const fs::path& p) {
  // Starts zeroed, so after a failed stat the caller compares zeros and not leftover memory.
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st;
}

// Compares down to the nanosecond, so a copy that rounds times to the second or microsecond is
// caught. Call it before reading the file, as reading can move the access time.
void attendre_meme_temps(const fs::path& p, Temps t) {
  const struct stat st = lire_stat(p);
  EXPECT_EQ(st.st_atim.tv_sec, t.acces.tv_sec) << p;
  EXPECT_EQ(st.st_atim.tv_nsec, t.acces.tv_nsec) << p;
  EXPECT_EQ(st.st_mtim.tv_sec, t.modif.tv_sec) << p;
  EXPECT_EQ(st.st_mtim.tv_nsec, t.modif.tv_nsec) << p;
}
#endif

// A scratch folder with a source, a destination path and a log beside them.
struct Banc {
  // The order of the members matters: the paths derive from dir, and the texts from the paths.
  // Neither src nor dst is created here, because several tests depend on one being absent.
  test::TempDir dir;
  fs::path src = dir / "src";
  fs::path dst = dir / "dst";
  // Kept outside both src and dst, so the log is neither copied nor mistaken for a result.
  SecurityLog journal{dir / "journal" / "security.log"};
  // The text handed to the backup and expected in the log. A test that changes src or dst
  // afterwards must update this text as well.
  std::string s = utf8(src);
  std::string d = utf8(dst);

  bool copier() { return sauvegarde_securisee(s, d, journal); }
  std::string reussite() const {
    return "BACKUP: Sauvegarde réussie: " + test::barres_echappees(s) + " → " + test::barres_echappees(d);
  }
};

TEST(VerifierFichier, extension_de_la_derniere_composante_sans_casse) {
  struct Cas {
    std::string chemin;
    bool permis;
  };
  // Both slashes and backslashes separate folders, on every platform. Only the last dot of the
  // last component counts, and it must have something other than dots before it: ".js" and "..js"
  // have no extension.
  const std::vector<Cas> cas = {
      {"C:/NERIO\\setup.EXE", false},
      {"/x/run.tar.EXE", false},
      {"dossier\\tool.bat", false},
      {"a.Cmd", false},
      {"a.com", false},
      {"a.pif", false},
      {"a.SCR", false},
      {"a.vbs", false},
      {"script.js", false},
      {".js", true},  // the only dot opens the name
      {"..js", true},
      {"x/.bat", true},
      {"a.js.txt", true},
      {"archive.exe.bak", true},
      {"dossier.exe\\README", true},  // a dot in the folder is not the file's
      {"dossier.exe/README", true},
      {"sans_extension", true},
      {"point.", true},
      {"a.exe ", true},
      {"a.jsx", true},
  };
  for (const auto& c : cas) {
    test::TempDir dir;
    SecurityLog journal(dir / "security.log");
    EXPECT_EQ(verifier_fichier(c.chemin, journal), c.permis) << c.chemin;
    // A permitted file leaves the log empty; a refused one adds a single ALERT with the path as it
    // was given.
    const std::vector<std::string> attendu =
        c.permis ? std::vector<std::string>{}
                 : std::vector<std::string>{"ALERT: Fichier dangereux détecté: " +
                                            test::barres_echappees(c.chemin)};
    EXPECT_EQ(lignes(journal), attendu) << c.chemin;
  }
}

#ifndef _WIN32
TEST(SauvegardeSecurisee,
     copie_fichiers_sains_avec_dates_et_droits_bloque_les_dangereux_et_copie_les_dossiers) {
  Banc b;
  // Needed because a file at the top level does not create the destination by itself.
  fs::create_directories(b.dst);
  ecrire(b.src / "a.txt", "alpha\n");
  ecrire(b.src / "setup.EXE", "MZ");
  ecrire(b.src / "lib" / "tool.bat", "@echo off\r\n");
  ecrire(b.src / "lib" / "profond" / "outil.exe", "MZ2");
  ::chmod((b.src / "a.txt").c_str(), 0640);
  ::chmod((b.src / "lib" / "tool.bat").c_str(), 0751);
  ::chmod((b.src / "lib").c_str(), 0750);
  // Access and modification times differ from each other and between entries, so swapped or mixed
  // up values would show.
  const Temps ta{{1000000000, 123456789}, {900000000, 987654321}};
  const Temps tb{{1100000000, 5}, {1000000001, 0}};
  const Temps tlib{{1200000000, 42}, {1111111111, 111}};
  fixer_temps(b.src / "a.txt", ta);
  fixer_temps(b.src / "lib" / "tool.bat", tb);
  fixer_temps(b.src / "lib", tlib);  // last: writing inside moves a folder's times

  ASSERT_TRUE(b.copier());
  // The blocked file is logged with a backslash after the source folder, doubled by the log's
  // escaping. Blocking one file does not make the backup fail, so the success line still closes
  // it.
  EXPECT_EQ(lignes(b.journal), (std::vector<std::string>{
                                   "ALERT: Fichier dangereux détecté: " + b.s + "\\\\setup.EXE",
                                   "BLOCK: Fichier bloqué: " + b.s + "\\\\setup.EXE",
                                   b.reussite(),
                               }));

  // Times before content: reading a file may move its access time.
  attendre_meme_temps(b.dst / "a.txt", ta);
  // A .bat file passes here because the extension check covers the top level only.
  attendre_meme_temps(b.dst / "lib" / "tool.bat", tb);
  attendre_meme_temps(b.dst / "lib", tlib);
  // The mask drops the file type bits and keeps the permissions, set-id and sticky bits included.
  EXPECT_EQ(lire_stat(b.dst / "a.txt").st_mode & 07777, 0640u);
  EXPECT_EQ(lire_stat(b.dst / "lib" / "tool.bat").st_mode & 07777, 0751u);
  EXPECT_EQ(lire_stat(b.dst / "lib").st_mode & 07777, 0750u);
  EXPECT_EQ(lire(b.dst / "a.txt"), "alpha\n");
  EXPECT_EQ(lire(b.dst / "lib" / "tool.bat"), "@echo off\r\n");
  EXPECT_EQ(lire(b.dst / "lib" / "profond" / "outil.exe"), "MZ2");  // no check inside a sub-folder
  EXPECT_FALSE(fs::exists(b.dst / "setup.EXE"));
}

TEST(SauvegardeSecurisee, une_seconde_sauvegarde_remplace_meme_un_fichier_en_lecture_seule) {
  Banc b;
  fs::create_directories(b.dst);
  ecrire(b.src / "a.txt", "v1");
  ::chmod((b.src / "a.txt").c_str(), 0444);
  // The first copy carries over mode 0444, so the second run meets a read-only file at the
  // destination.
  ASSERT_TRUE(b.copier());
  ::chmod((b.src / "a.txt").c_str(), 0644);
  // The source was made writable just above so that this write can succeed; it is locked again
  // before the second backup.
  ecrire(b.src / "a.txt", "version 2");
  ::chmod((b.src / "a.txt").c_str(), 0444);
  const Temps t{{1300000000, 1}, {1250000000, 2}};
  fixer_temps(b.src / "a.txt", t);

  ASSERT_TRUE(b.copier());
  attendre_meme_temps(b.dst / "a.txt", t);
  EXPECT_EQ(lire_stat(b.dst / "a.txt").st_mode & 07777, 0444u);
  EXPECT_EQ(lire(b.dst / "a.txt"), "version 2");
  // Two runs give two lines: the log is appended to, not started afresh.
  EXPECT_EQ(lignes(b.journal), (std::vector<std::string>{b.reussite(), b.reussite()}));
}
#endif

TEST(SauvegardeSecurisee, dossiers_exclus_intacts_sous_dossiers_miroirs_fichiers_en_trop_gardes) {
  Banc b;
  ecrire(b.src / ".nerio_data" / "config.json", "{\"source\":1}");
  ecrire(b.src / "build" / "neria.o", "objet neuf");
  ecrire(b.src / "lib" / "neuf.txt", "neuf");
  ecrire(b.src / ".js", "pas d'extension");
  ecrire(b.src / "setup.EXE", "MZ nouveau");
  // The destination starts with its own version of each kind of entry, so the checks can tell
  // kept, replaced and deleted apart.
  ecrire(b.dst / ".nerio_data" / "config.json", "{\"dest\":1}");
  ecrire(b.dst / "build" / "ancien.o", "objet ancien");
  ecrire(b.dst / "lib" / "perime.txt", "périmé");
  ecrire(b.dst / "en_trop.txt", "seulement ici");
  ecrire(b.dst / "setup.EXE", "MZ ancien");
  // The folder as given ends with a separator: no backslash is added.
  b.s += "/";

  ASSERT_TRUE(b.copier());
  // The source text already ends with a slash, so the name follows it directly.
  EXPECT_EQ(lignes(b.journal),
            (std::vector<std::string>{
                "ALERT: Fichier dangereux détecté: " + test::barres_echappees(b.s + "setup.EXE"),
                "BLOCK: Fichier bloqué: " + test::barres_echappees(b.s + "setup.EXE"),
                b.reussite(),
            }));
  EXPECT_EQ(lire(b.dst / ".nerio_data" / "config.json"), "{\"dest\":1}");
  EXPECT_EQ(lire(b.dst / "build" / "ancien.o"), "objet ancien");
  EXPECT_FALSE(fs::exists(b.dst / "build" / "neria.o"));
  EXPECT_EQ(lire(b.dst / "lib" / "neuf.txt"), "neuf");
  // A sub-folder is a mirror: what the source no longer has disappears from it. At the top level,
  // by contrast, en_trop.txt is kept.
  EXPECT_FALSE(fs::exists(b.dst / "lib" / "perime.txt"));
  EXPECT_EQ(lire(b.dst / "en_trop.txt"), "seulement ici");
  EXPECT_EQ(lire(b.dst / ".js"), "pas d'extension");
  // Blocking a file also leaves the older copy at the destination as it was.
  EXPECT_EQ(lire(b.dst / "setup.EXE"), "MZ ancien");
}

TEST(SauvegardeSecurisee, noms_exclus_compares_avec_la_casse) {
  // None of these equals an excluded name exactly: two differ in case and one merely begins like
  // build.
  for (const std::string nom : {"Build", ".Nerio_data", "build2"}) {
    Banc b;
    ecrire(b.src / nom / "f.txt", nom);
    ASSERT_TRUE(b.copier()) << nom;
    EXPECT_EQ(lire(b.dst / nom / "f.txt"), nom);
  }
}

TEST(SauvegardeSecurisee, source_vide_donne_seulement_la_reussite_destination_presente_ou_non) {
  for (const bool dest_existe : {false, true}) {
    Banc b;
    fs::create_directories(b.src);
    if (dest_existe) fs::create_directories(b.dst);
    EXPECT_TRUE(b.copier());
    EXPECT_EQ(lignes(b.journal), std::vector<std::string>{b.reussite()});
    // With nothing to copy, the destination stays absent if it was absent, and the backup still
    // counts as a success.
    EXPECT_EQ(fs::exists(b.dst), dest_existe);  // never created beforehand
  }
}

TEST(SauvegardeSecurisee, source_absente_une_seule_ligne_d_erreur) {
  Banc b;
  // Neither folder was created; the missing source gives false and not an exception.
  EXPECT_FALSE(b.copier());
  const auto l = lignes(b.journal);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].rfind("ERROR: Erreur sauvegarde: ", 0), 0u) << l[0];
  // The system's wording varies between platforms, so the test requires only that some text
  // follows.
  EXPECT_GT(l[0].size(), std::string("ERROR: Erreur sauvegarde: ").size());  // the failure's text follows
}

TEST(SauvegardeSecurisee, destination_absente_et_fichier_de_premier_niveau_echoue_sans_rien_creer) {
  Banc b;
  ecrire(b.src / "a.txt", "alpha");
  // A top-level file needs an existing destination folder; the next test shows that a sub-folder
  // creates it, missing parents included.
  EXPECT_FALSE(b.copier());
  const auto l = lignes(b.journal);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].rfind("ERROR: Erreur sauvegarde: ", 0), 0u) << l[0];
  EXPECT_FALSE(fs::exists(b.dst));
}

TEST(SauvegardeSecurisee, destination_absente_creee_par_un_sous_dossier) {
  Banc b;
  b.dst = b.dir / "plus" / "loin" / "dst";
  // Refreshed by hand, since d was computed from the former dst when the Banc was built.
  b.d = utf8(b.dst);
  ecrire(b.src / "lib" / "outil.txt", "o");
  EXPECT_TRUE(b.copier());
  EXPECT_EQ(lignes(b.journal), std::vector<std::string>{b.reussite()});
  EXPECT_EQ(lire(b.dst / "lib" / "outil.txt"), "o");
}

TEST(SauvegardeSecurisee, journal_impossible_a_ecrire_remonte_a_l_appelant) {
  // Each case writes a log line inside the steps; the closing line fails as well.
  for (const std::string entree : {"setup.EXE", "a.txt", ""}) {
    Banc b;
    fs::create_directories(b.dst);
    // The empty name stands for a missing source, where the ERROR line itself cannot be written.
    if (entree.empty()) {
      b.s = utf8(b.dir / "absente");
    } else {
      ecrire(b.src / entree, "x");
    }
    SecurityLog dossier(b.dir.path());  // a folder where the file should be
    // The log differs from the bench's own one. A failed write must not be turned into a plain
    // false.
    EXPECT_THROW(sauvegarde_securisee(b.s, b.d, dossier), std::system_error) << entree;
  }
}

TEST(SauvegardeSecurisee, source_et_destination_qui_se_recouvrent_ne_perdent_rien) {
  {
    Banc b;
    ecrire(b.src / "lib" / "f.txt", "garde");
    ecrire(b.src / "a.txt", "garde aussi");
    // Source and destination are the same folder. Mirroring lib clears the target first, which
    // here would delete the very files to copy.
    EXPECT_FALSE(sauvegarde_securisee(b.s, b.s, b.journal));
    EXPECT_EQ(lire(b.src / "lib" / "f.txt"), "garde");
    EXPECT_EQ(lire(b.src / "a.txt"), "garde aussi");
    const auto l = lignes(b.journal);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].rfind("ERROR: Erreur sauvegarde: ", 0), 0u) << l[0];
  }
  {
    // The destination's sub-folder holds the source itself.
    Banc b;
    ecrire(b.dst / "lib" / "lib" / "f.txt", "garde");
    // Copying the inner lib would replace dst/lib, the folder that contains it, so the backup must
    // stop before removing anything.
    EXPECT_FALSE(sauvegarde_securisee(utf8(b.dst / "lib"), b.d, b.journal));
    EXPECT_EQ(lire(b.dst / "lib" / "lib" / "f.txt"), "garde");
  }
  {
    // The destination lies inside the source's sub-folder: it would copy into itself.
    Banc b;
    ecrire(b.src / "lib" / "f.txt", "x");
    EXPECT_FALSE(sauvegarde_securisee(b.s, utf8(b.src / "lib"), b.journal));
    // No partial copy may remain after the refusal.
    EXPECT_FALSE(fs::exists(b.src / "lib" / "lib"));
    EXPECT_EQ(lire(b.src / "lib" / "f.txt"), "x");
  }
}

#ifndef _WIN32
TEST(SauvegardeSecurisee, un_lien_de_destination_vers_la_source_est_remplace_sans_toucher_la_source) {
  Banc b;
  ecrire(b.src / "lib" / "f.txt", "source");
  fs::create_directories(b.dst);
  // Clearing the old destination through this link would empty the source's lib, so the link
  // itself has to be removed.
  fs::create_directory_symlink(b.src / "lib", b.dst / "lib");
  ASSERT_TRUE(b.copier());
  // A real folder must now stand in place of the link, with the source's file still where it was.
  EXPECT_FALSE(fs::is_symlink(b.dst / "lib"));
  EXPECT_EQ(lire(b.dst / "lib" / "f.txt"), "source");
  EXPECT_EQ(lire(b.src / "lib" / "f.txt"), "source");
}
#endif

}  // namespace
}  // namespace nerio
