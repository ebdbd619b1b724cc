#pragma once
// Whole-file reads and writes for the program's state files, and the one
// depth bound every JSON reader of the program goes through.
#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_lock.h"

namespace nerio {

// The platform's text line end: "\r\n" on Windows, "\n" elsewhere.
std::string_view fin_de_ligne();
// Turns every "\n" of a text into the platform's line end.
std::string avec_fins_de_ligne(std::string_view texte);

// Nesting far beyond any real state file or service answer. The library's
// copies, comparisons and writers recurse once per level, so a deeper document
// is refused before any tree is built.
inline constexpr std::size_t PROFONDEUR_JSON_MAX = 256;

// How deeply the arrays and objects of a JSON text nest (0 for a scalar),
// counted without recursion; stops counting past `plafond`.
std::size_t profondeur_json(std::string_view texte, std::size_t plafond = PROFONDEUR_JSON_MAX);

// The parsed document, or a discarded value when the text is not JSON or
// nests deeper than PROFONDEUR_JSON_MAX. Never throws.
template <class Json = nlohmann::ordered_json>
Json analyser_json(std::string_view texte) {
  if (profondeur_json(texte) > PROFONDEUR_JSON_MAX) return Json(Json::value_t::discarded);
  return Json::parse(texte, nullptr, /*allow_exceptions=*/false);
}

// The bytes of a regular file of at most `plafond` bytes (see plafonds.h);
// nothing when it is missing, unreadable, past the cap or not a regular file
// (never blocks, never follows a final link).
std::optional<std::string> lire_fichier(const std::filesystem::path& chemin, std::size_t plafond);
// The same with PLAFOND_AUTRE, for what is not a state file of the program.
std::optional<std::string> lire_fichier(const std::filesystem::path& chemin);

// Writes the bytes to a temporary file in the same folder, flushes it, then
// renames it over the target, so a failure never leaves a shorter file.
// Creates the folder when missing. Throws std::system_error on failure, with
// the target file left as it was. Temporary files of the target left by a
// process that no longer runs are removed first.
void ecrire_fichier_atomique(const std::filesystem::path& chemin, std::string_view octets);

// Removes the temporary files of `chemin` ("<name>.tmp<n>.<process id>")
// whose process no longer runs: a writer killed between writing and renaming.
void nettoyer_temporaires(const std::filesystem::path& chemin);

// A state file that several processes change (the window and neria-cli):
// holding this object holds the file's advisory lock ("<name>.lock" beside
// it), so a writer reads the file as it is on disk, applies its one change and
// writes it back without undoing anyone else's.
class FichierPartage {
 public:
  // Creates the folder when missing and waits for the lock. Throws
  // std::system_error when the lock cannot be taken. `plafond`: as lire_fichier.
  FichierPartage(std::filesystem::path chemin, std::size_t plafond);

  // As lire_fichier. A file past the cap or that is not a regular file is
  // marked, as illisible() marks one, to be put aside before it is replaced.
  std::optional<std::string> lire();
  // The caller could not use what lire() gave (malformed): ecrire() keeps it.
  void illisible() { a_garder_ = true; }
  // A file past the cap is then put aside as too big, not as unreadable:
  // for a file that grows with use, where that is no sign of damage.
  void trop_gros_si_plafond_depasse() { trop_gros_ = true; }
  // lire() found the file past the cap.
  bool plafond_depasse() const { return plafond_depasse_; }
  // As ecrire_fichier_atomique; since no other writer can be at work while the
  // lock is held, every temporary file of the target is a left-over and goes.
  // A file marked unusable, or anything but a regular file, is first put
  // aside (mettre_de_cote), never overwritten.
  void ecrire(std::string_view octets);

 private:
  std::filesystem::path chemin_;
  std::size_t plafond_;
  bool a_garder_ = false;
  bool trop_gros_ = false;
  bool plafond_depasse_ = false;
  platform::VerrouFichier verrou_;
};

// Opens, appends and closes, only a regular file (created when missing), never
// through a link or into a pipe. Throws std::system_error on failure.
void ajouter_au_fichier(const std::filesystem::path& chemin, std::string_view octets);

}  // namespace nerio
