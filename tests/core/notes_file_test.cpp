#include "core/notes_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <system_error>

#include "core/json_file.h"
#include "platform/text_encoding.h"
#include "testkit/temp_dir.h"

namespace nerio {
namespace {

namespace fs = std::filesystem;

const std::string FIN(fin_de_ligne());
const std::string BOM(MARQUE_UTF8);
const std::string HORS_ANSI = "Łódź 😀 日本";

// On Windows with its ANSI code page (1252 for French and English), the text
// above does not fit it; a UTF-8 system holds everything.
bool systeme_ansi() {
  return !platform::essayer_encodage_systeme(HORS_ANSI).has_value();
}

std::string sys(const std::string& utf8) {
  return platform::vers_encodage_systeme(utf8);
}

std::string octets(const fs::path& f) {
  return lire_fichier(f).value_or("<absent>");
}

TEST(FichierNotes, garde_l_encodage_du_systeme_tant_que_tout_y_tient_puis_passe_en_utf8_une_fois) {
  struct Cas {
    const char* nom;
    std::optional<std::string> avant;  // the file's bytes before, nothing when absent
    std::function<void(const fs::path&)> faire;
    std::string apres_ansi;  // on an ANSI system
    std::string apres_utf8;  // on a UTF-8 system
  };
  const std::string ancien = sys("é") + FIN;  // written by an earlier version
  const std::vector<Cas> cas = {
      {"une note qui tient reste dans l'encodage du fichier", ancien,
       [](const fs::path& f) { ajouter_note(f, "café"); }, ancien + sys("café") + FIN, ancien + "café" + FIN},
      {"une note hors de la page réécrit tout le fichier en UTF-8 une fois", ancien,
       [](const fs::path& f) {
         ajouter_note(f, HORS_ANSI);
         ajouter_note(f, "é");  // from then on in UTF-8, even what would fit
       },
       BOM + "é" + FIN + HORS_ANSI + FIN + "é" + FIN, "é" + FIN + HORS_ANSI + FIN + "é" + FIN},
      {"première note hors de la page dans un fichier absent", std::nullopt,
       [](const fs::path& f) { ajouter_note(f, HORS_ANSI); }, BOM + HORS_ANSI + FIN, HORS_ANSI + FIN},
      {"la page sauve en ANSI ce qui y tient", ancien, [](const fs::path& f) { ecrire_notes(f, "Zoé\nfin"); },
       sys("Zoé") + FIN + "fin" + FIN, "Zoé" + FIN + "fin" + FIN},
      {"la page sauve en UTF-8 ce qui n'y tient pas", ancien,
       [](const fs::path& f) { ecrire_notes(f, "é\n" + HORS_ANSI); }, BOM + "é" + FIN + HORS_ANSI + FIN,
       "é" + FIN + HORS_ANSI + FIN},
      {"un fichier UTF-8 le reste quand tout tiendrait de nouveau", BOM + HORS_ANSI + FIN,
       [](const fs::path& f) { ecrire_notes(f, "é"); }, BOM + "é" + FIN, BOM + "é" + FIN},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    test::TempDir dir;
    const fs::path f = dir / "notes.txt";
    if (c.avant) std::ofstream(f, std::ios::binary) << *c.avant;
    c.faire(f);
    EXPECT_EQ(octets(f), systeme_ansi() ? c.apres_ansi : c.apres_utf8);
  }
}

TEST(FichierNotes, relu_en_utf8_apres_la_marque_et_dans_l_encodage_du_systeme_sans_elle) {
  EXPECT_EQ(notes_depuis_octets(BOM + "Zo\xC3\xA9\r\n" + HORS_ANSI + "\r\nx\xFF"),
            "Zoé\n" + HORS_ANSI + "\nx\xEF\xBF\xBD");
  EXPECT_EQ(notes_depuis_octets(sys("é à") + "\r\n"), "é à\n");
  EXPECT_EQ(notes_depuis_octets(BOM), "");
  // What is written reads back as the area's text and one line end.
  for (const std::string& t : {std::string("é\nfin"), "é\n" + HORS_ANSI}) {
    EXPECT_EQ(notes_depuis_octets(notes_vers_octets(t)), t + "\n");
    EXPECT_EQ(notes_depuis_octets(notes_vers_octets(t, true)), t + "\n");
  }
}

// Notes that begin with a byte-order mark of their own (a file with two
// marks, or text whose encoding begins like one: "ï»¿" in Windows-1252)
// keep every byte through a load and a save, on the page and on disk.
TEST(FichierNotes, une_marque_au_debut_du_texte_survit_a_la_sauvegarde) {
  const std::string deux_marques = BOM + BOM + "abc";
  EXPECT_EQ(notes_depuis_octets(deux_marques), "\uFEFFabc");
  for (const std::string& t : {std::string("\uFEFFabc"), std::string("\uFEFF"), std::string("ï»¿abc")}) {
    EXPECT_EQ(notes_depuis_octets(notes_vers_octets(t)), t + "\n") << t;
    test::TempDir dir;
    ecrire_notes(dir / "notes.txt", t);
    EXPECT_EQ(notes_depuis_octets(octets(dir / "notes.txt")), t + "\n") << t;
  }
  test::TempDir dir;
  std::ofstream(dir / "notes.txt", std::ios::binary) << deux_marques;
  ecrire_notes(dir / "notes.txt", notes_depuis_octets(octets(dir / "notes.txt")));
  EXPECT_EQ(octets(dir / "notes.txt"), deux_marques + FIN);
}

TEST(FichierNotes, un_fichier_en_lecture_seule_n_est_jamais_change) {
  test::TempDir dir;
  const fs::path f = dir / "notes.txt";
  const std::string ancien = sys("é") + FIN;
  std::ofstream(f, std::ios::binary) << ancien;
  fs::permissions(f, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  for (const auto& ecrire : std::vector<std::function<void()>>{
           [&] { ajouter_note(f, "café"); }, [&] { ajouter_note(f, HORS_ANSI); },
           [&] { ecrire_notes(f, "nouveau"); }, [&] { ecrire_notes(f, HORS_ANSI); }}) {
    try {
      ecrire();
      ADD_FAILURE() << "a read-only file was written";
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code(), std::errc::permission_denied) << e.what();
    }
    EXPECT_EQ(octets(f), ancien);
  }
  fs::permissions(f, fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace
}  // namespace nerio
