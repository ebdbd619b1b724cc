#pragma once
// The settings record ("config.json"): 20 defaults in a fixed order, overlaid
// with whatever object the file holds. One mutex guards it; readers take one
// value at a time.
#include <array>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace nerio {

using Valeur = nlohmann::ordered_json;

enum class TypeReglage { booleen, reel, entier, texte };

struct Reglage {
  std::string_view cle;
  TypeReglage type;
};

// The 19 known keys in the record's order; config_par_defaut gives their values.
extern const std::array<Reglage, 19> REGLAGES;
const Reglage* reglage_connu(std::string_view cle);

Valeur config_par_defaut();
// Defaults overlaid with a file's text; text that is not a JSON object (or
// nests deeper than the JSON bound) gives the defaults.
Valeur config_depuis_texte(std::string_view texte);
// Defaults overlaid with the file; a missing, unreadable, malformed or
// non-object file gives the defaults and is left alone. Temporary files left
// by a writer that was killed are removed.
Valeur load_config(const std::filesystem::path& fichier);
// The file's exact text: two-space indent, ASCII with \u escapes, the
// platform's line ends, no line end after the closing brace.
std::string config_en_texte(const Valeur& record);
// Throws std::system_error when the file cannot be written; the previous file
// is then left as it was. Holds the file's lock while it writes.
void save_config(const Valeur& record, const std::filesystem::path& fichier);

// A value as the console line shows it: texts bare, the rest as JSON.
std::string valeur_en_clair(const Valeur& v);
// A command-line value: a JSON literal (true, 0.5, "de"), else the bare text.
Valeur valeur_depuis_argument(std::string_view texte);

// A command-line value checked for the key it is meant for: refused when it
// nests too deeply to be stored, or when a known key gets a value of another
// type (a real accepts any number; a text key takes the bare text whatever it
// looks like). An unknown key is taken, with a warning: the file keeps it.
struct ValeurReglage {
  std::optional<Valeur> valeur;  // absent when refused
  std::string erreur;            // why it was refused
  std::string avertissement;     // one line to show, or empty
};
ValeurReglage valeur_pour_reglage(std::string_view cle, std::string_view texte);

class Settings {
 public:
  explicit Settings(std::filesystem::path fichier);  // loads the file
  Settings(std::filesystem::path fichier, Valeur record);

  Valeur valeur(std::string_view cle) const;  // null when absent
  // Typed reads; a missing value or one of another type gives the default.
  bool booleen(std::string_view cle, bool defaut) const;
  double reel(std::string_view cle, double defaut) const;
  long long entier(std::string_view cle, long long defaut) const;
  std::string texte(std::string_view cle, std::string defaut) const;
  Valeur copie() const;

  // Under the file's lock: reads the file as it is on disk (this record when
  // the file is missing or unusable), stores the value in it (a new key goes
  // at the end), writes it and adopts it as this record, so changes another
  // process made meanwhile are kept, not undone. Prints "⚙️ cle = valeur". A
  // failed save keeps the value, prints the failure instead and returns false.
  bool modifier_config(const std::string& cle, Valeur valeur);

  const std::filesystem::path& fichier() const { return fichier_; }

 private:
  mutable std::mutex mutex_;
  std::filesystem::path fichier_;
  Valeur record_;
  // One change at a time from this process; guards en_attente_.
  std::mutex ecriture_;
  // Values kept whose save failed: set again on the file's record at the next
  // change, so that reading the file back does not drop them.
  Valeur en_attente_ = Valeur::object();
};

}  // namespace nerio
