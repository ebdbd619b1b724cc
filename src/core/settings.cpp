#include "core/settings.h"

#include "core/console.h"
#include "core/json_file.h"

namespace nerio {

Valeur config_par_defaut() {
  Valeur r = Valeur::object();
  r["voix_active"] = true;
  r["volume"] = 0.95;
  r["vitesse"] = 158;
  r["langue"] = "fr";
  r["ecoute_auto"] = true;
  r["mot_activation"] = "yo nerio";
  r["ia_creativite"] = 0.7;
  r["reponse_longueur"] = "normale";
  r["sefa_actif"] = true;
  r["dravo_actif"] = true;
  r["ivrel_actif"] = true;
  r["github_on"] = true;
  r["verif_securite"] = true;
  r["scan_auto"] = true;
  r["scan_demarrage"] = true;
  r["notes_auto_save"] = true;
  r["mode_sombre"] = true;
  r["animations"] = true;
  r["neon"] = true;
  return r;
}

Valeur load_config(const std::filesystem::path& fichier) {
  Valeur record = config_par_defaut();
  const auto contenu = lire_fichier(fichier);
  if (!contenu) return record;
  Valeur lu = Valeur::parse(*contenu, nullptr, /*allow_exceptions=*/false);
  if (!lu.is_object()) return record;  // also covers a parse failure (discarded)
  for (auto& [cle, v] : lu.items()) record[cle] = v;
  return record;
}

std::string config_en_texte(const Valeur& record) {
  // Invalid UTF-8 can only come from a hand-made value; write U+FFFD for it
  // rather than refuse the whole file.
  return avec_fins_de_ligne(record.dump(2, ' ', /*ensure_ascii=*/true,
                                        nlohmann::json::error_handler_t::replace));
}

void save_config(const Valeur& record, const std::filesystem::path& fichier) {
  ecrire_fichier_atomique(fichier, config_en_texte(record));
}

std::string valeur_en_clair(const Valeur& v) {
  if (v.is_string()) return v.get<std::string>();
  return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Valeur valeur_depuis_argument(std::string_view texte) {
  Valeur v = Valeur::parse(texte, nullptr, false);
  if (v.is_discarded()) return Valeur(std::string(texte));
  return v;
}

Settings::Settings(std::filesystem::path fichier)
    : fichier_(std::move(fichier)), record_(load_config(fichier_)) {}

Settings::Settings(std::filesystem::path fichier, Valeur record)
    : fichier_(std::move(fichier)), record_(std::move(record)) {}

Valeur Settings::valeur(std::string_view cle) const {
  std::lock_guard lock(mutex_);
  const auto it = record_.find(cle);
  return it == record_.end() ? Valeur() : *it;
}

bool Settings::booleen(std::string_view cle, bool defaut) const {
  const Valeur v = valeur(cle);
  return v.is_boolean() ? v.get<bool>() : defaut;
}

double Settings::reel(std::string_view cle, double defaut) const {
  const Valeur v = valeur(cle);
  return v.is_number() ? v.get<double>() : defaut;
}

long long Settings::entier(std::string_view cle, long long defaut) const {
  const Valeur v = valeur(cle);
  if (v.is_number_integer()) return v.get<long long>();
  if (v.is_number_float()) return static_cast<long long>(v.get<double>());
  return defaut;
}

std::string Settings::texte(std::string_view cle, std::string defaut) const {
  const Valeur v = valeur(cle);
  return v.is_string() ? v.get<std::string>() : defaut;
}

Valeur Settings::copie() const {
  std::lock_guard lock(mutex_);
  return record_;
}

bool Settings::modifier_config(const std::string& cle, Valeur valeur) {
  const std::string ligne = "⚙️ " + cle + " = " + valeur_en_clair(valeur);
  std::string contenu;
  {
    std::lock_guard lock(mutex_);
    record_[cle] = std::move(valeur);
    contenu = config_en_texte(record_);
  }
  try {
    ecrire_fichier_atomique(fichier_, contenu);
  } catch (const std::exception& e) {
    console_ligne(std::string("❌ Erreur sauvegarde config: ") + e.what());
    return false;
  }
  console_ligne(ligne);
  return true;
}

}  // namespace nerio
