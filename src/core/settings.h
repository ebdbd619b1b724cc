#pragma once
// The settings record ("config.json"): 19 defaults in a fixed order, overlaid
// with whatever object the file holds. One mutex guards it; readers take one
// value at a time.
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace nerio {

using Valeur = nlohmann::ordered_json;

Valeur config_par_defaut();
// Defaults overlaid with the file; a missing, unreadable, malformed or
// non-object file gives the defaults and is left alone.
Valeur load_config(const std::filesystem::path& fichier);
// The file's exact text: two-space indent, ASCII with \u escapes, the
// platform's line ends, no line end after the closing brace.
std::string config_en_texte(const Valeur& record);
// Throws std::system_error when the file cannot be written; the previous file
// is then left as it was.
void save_config(const Valeur& record, const std::filesystem::path& fichier);

// A value as the console line shows it: texts bare, the rest as JSON.
std::string valeur_en_clair(const Valeur& v);
// A command-line value: a JSON literal (true, 0.5, "de"), else the bare text.
Valeur valeur_depuis_argument(std::string_view texte);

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

  // Stores the value (a new key goes at the end), saves the file and prints
  // "⚙️ cle = valeur". A failed save keeps the value, prints the failure
  // instead and returns false.
  bool modifier_config(const std::string& cle, Valeur valeur);

  const std::filesystem::path& fichier() const { return fichier_; }

 private:
  mutable std::mutex mutex_;
  std::filesystem::path fichier_;
  Valeur record_;
};

}  // namespace nerio
