#pragma once
// The settings record ("config.json"): the defaults of REGLAGES in their
// order, overlaid with whatever object the file holds. One mutex guards it;
// readers take one value at a time. A change tells the record's listeners.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/settings_table.h"

namespace nerio {

using Valeur = nlohmann::ordered_json;

Valeur config_par_defaut();  // REGLAGES as a record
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
// looks like), or when the key is not one of REGLAGES (the reason lists them).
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

  // What a setting of type T reads as: a text setting gives a std::string.
  template <class T>
  using Lu = std::conditional_t<std::is_same_v<T, std::string_view>, std::string, T>;

  // Typed reads. A missing value, or one of another type, gives the table's
  // default; a number read as an integer loses its fraction; a text setting
  // reads any value that is there as its plain text.
  template <class T>
  Lu<T> lire(Reglage<T> r) const {
    return lu(valeur(r.cle()), r.defaut());
  }
  bool voix_active() const { return lire(reglage<bool>("voix_active")); }
  double volume() const { return lire(reglage<double>("volume")); }
  long long vitesse() const { return lire(reglage<long long>("vitesse")); }
  std::string langue() const { return lire(reglage<std::string_view>("langue")); }
  bool ecoute_auto() const { return lire(reglage<bool>("ecoute_auto")); }
  std::string mot_activation() const { return lire(reglage<std::string_view>("mot_activation")); }
  double ia_creativite() const { return lire(reglage<double>("ia_creativite")); }
  bool neon() const { return lire(reglage<bool>("neon")); }
  bool reponse_progressive() const { return lire(reglage<bool>("reponse_progressive")); }
  std::string raccourci_micro() const { return lire(reglage<std::string_view>("raccourci_micro")); }
  bool fermer_dans_la_zone() const { return lire(reglage<bool>("fermer_dans_la_zone")); }
  // A boolean setting named at run time; throws std::invalid_argument for a
  // key that is not a boolean of REGLAGES.
  bool booleen(std::string_view cle) const;

  Valeur valeur(std::string_view cle) const;  // null when absent
  Valeur copie() const;

  // Under the file's lock: reads the file as it is on disk (this record when
  // the file is missing or unusable), stores the value in it (a new key goes
  // at the end), writes it and adopts it as this record, so changes another
  // process made meanwhile are kept, not undone. Prints "⚙️ cle = valeur". A
  // failed save keeps the value, prints the failure instead and returns false.
  // Whether saved or not, the listeners are then called, on this thread,
  // with the key.
  bool modifier_config(const std::string& cle, Valeur valeur);
  // The same, telling a failed save from a value refused because the file
  // would pass its cap (then nothing changes: no file, no record, no
  // listener; the reason is on the console).
  enum class Modification { Enregistree, NonEnregistree, Refusee };
  Modification modifier_reglage(const std::string& cle, Valeur valeur);

  // A listener stays until it is removed with the number it was given.
  using Ecouteur = std::function<void(const std::string& cle)>;
  std::size_t ajouter_ecouteur(Ecouteur ecouteur);
  void retirer_ecouteur(std::size_t numero);

  const std::filesystem::path& fichier() const { return fichier_; }

 private:
  static bool lu(const Valeur& v, bool defaut);
  static double lu(const Valeur& v, double defaut);
  static long long lu(const Valeur& v, long long defaut);
  static std::string lu(const Valeur& v, std::string_view defaut);
  Modification modifier_et_sauver(const std::string& cle, Valeur valeur);
  void prevenir(const std::string& cle);

  mutable std::mutex mutex_;
  std::filesystem::path fichier_;
  Valeur record_;
  // One change at a time from this process; guards en_attente_.
  std::mutex ecriture_;
  // Values kept whose save failed: set again on the file's record at the next
  // change, so that reading the file back does not drop them.
  Valeur en_attente_ = Valeur::object();

  std::mutex ecouteurs_mutex_;
  std::size_t prochain_ecouteur_ = 0;
  std::vector<std::pair<std::size_t, Ecouteur>> ecouteurs_;
};

}  // namespace nerio
