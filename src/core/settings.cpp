#include "core/settings.h"

#include "core/console.h"
#include "core/json_file.h"
#include "core/text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace nerio {

const std::array<Reglage, 19> REGLAGES = {{
    {"voix_active", TypeReglage::booleen},    {"volume", TypeReglage::reel},
    {"vitesse", TypeReglage::entier},         {"langue", TypeReglage::texte},
    {"ecoute_auto", TypeReglage::booleen},    {"mot_activation", TypeReglage::texte},
    {"ia_creativite", TypeReglage::reel},     {"reponse_longueur", TypeReglage::texte},
    {"sefa_actif", TypeReglage::booleen},     {"dravo_actif", TypeReglage::booleen},
    {"ivrel_actif", TypeReglage::booleen},    {"github_on", TypeReglage::booleen},
    {"verif_securite", TypeReglage::booleen}, {"scan_auto", TypeReglage::booleen},
    {"scan_demarrage", TypeReglage::booleen}, {"notes_auto_save", TypeReglage::booleen},
    {"mode_sombre", TypeReglage::booleen},    {"animations", TypeReglage::booleen},
    {"neon", TypeReglage::booleen},
}};

const Reglage* reglage_connu(std::string_view cle) {
  for (const Reglage& r : REGLAGES) {
    if (r.cle == cle) return &r;
  }
  return nullptr;
}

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
  // Added later than the others, so it goes last: the order of a file
  // written before it existed does not move.
  r["reponse_progressive"] = false;
  return r;
}

namespace {

// Defaults overlaid with the text's object, or nothing when the text holds none.
std::optional<Valeur> _depuis_texte(std::string_view texte) {
  Valeur lu = analyser_json(texte);
  if (!lu.is_object()) return std::nullopt;  // also covers a refused text (discarded)
  Valeur record = config_par_defaut();
  for (auto& [cle, v] : lu.items()) record[cle] = std::move(v);
  return record;
}

}  // namespace

Valeur config_depuis_texte(std::string_view texte) {
  auto record = _depuis_texte(texte);
  return record ? std::move(*record) : config_par_defaut();
}

Valeur load_config(const std::filesystem::path& fichier) {
  nettoyer_temporaires(fichier);
  const auto contenu = lire_fichier(fichier);
  return contenu ? config_depuis_texte(*contenu) : config_par_defaut();
}

namespace {

// The library's own float writer is not always the shortest form and turns to
// an exponent from 1e15 on; std::to_chars gives the shortest digits, laid out
// plainly from 1e-4 up to 1e16 and with a fractional part kept (1.0, 1e+16).
std::string _reel_en_texte(double v) {
  if (!std::isfinite(v)) return "null";  // JSON has no NaN or infinity
  char tampon[64];
  const auto fin = std::to_chars(tampon, tampon + sizeof tampon, v, std::chars_format::scientific).ptr;
  const std::string_view sci(tampon, static_cast<std::size_t>(fin - tampon));  // "-1.25e+15"
  const std::size_t e = sci.find('e');
  const bool negatif = sci.front() == '-';
  std::string chiffres;
  for (char ch : sci.substr(negatif ? 1 : 0, e - (negatif ? 1 : 0))) {
    if (ch != '.') chiffres.push_back(ch);
  }
  int exposant = 0;
  std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exposant);
  std::string out = negatif ? "-" : "";
  if (exposant >= -4 && exposant < 16) {
    const auto entiers = static_cast<std::size_t>(exposant + 1);
    if (exposant < 0) {
      out += "0." + std::string(static_cast<std::size_t>(-exposant - 1), '0') + chiffres;
    } else if (chiffres.size() <= entiers) {
      out += chiffres + std::string(entiers - chiffres.size(), '0') + ".0";
    } else {
      out += chiffres.substr(0, entiers) + "." + chiffres.substr(entiers);
    }
  } else {
    out += chiffres.substr(0, 1);
    if (chiffres.size() > 1) out += "." + chiffres.substr(1);
    out += exposant < 0 ? "e-" : "e+";
    if (std::abs(exposant) < 10) out += '0';
    out += std::to_string(std::abs(exposant));
  }
  return out;
}

// Invalid UTF-8 can only come from a hand-made value; write U+FFFD for it
// rather than refuse the whole file.
std::string _scalaire_en_texte(const Valeur& v) {
  if (v.is_number_float()) return _reel_en_texte(v.get<double>());
  return v.dump(-1, ' ', /*ensure_ascii=*/true, nlohmann::json::error_handler_t::replace);
}

// Two-space indent, one member or element per line, ": " after a name.
void _ecrire(std::string& out, const Valeur& v, std::size_t niveau) {
  const bool objet = v.is_object();
  if (!objet && !v.is_array()) {
    out += _scalaire_en_texte(v);
    return;
  }
  if (v.empty()) {
    out += objet ? "{}" : "[]";
    return;
  }
  out += objet ? "{\n" : "[\n";
  bool premier = true;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (!premier) out += ",\n";
    premier = false;
    out.append(2 * (niveau + 1), ' ');
    if (objet) out += _scalaire_en_texte(Valeur(it.key())) + ": ";
    _ecrire(out, *it, niveau + 1);
  }
  out += '\n';
  out.append(2 * niveau, ' ');
  out += objet ? '}' : ']';
}

}  // namespace

std::string config_en_texte(const Valeur& record) {
  std::string texte;
  _ecrire(texte, record, 0);
  return avec_fins_de_ligne(texte);
}

void save_config(const Valeur& record, const std::filesystem::path& fichier) {
  const std::string texte = config_en_texte(record);
  FichierPartage(fichier).ecrire(texte);
}

std::string valeur_en_clair(const Valeur& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_float()) return _reel_en_texte(v.get<double>());
  return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Valeur valeur_depuis_argument(std::string_view texte) {
  Valeur v = analyser_json(texte);
  if (v.is_discarded()) return Valeur(std::string(texte));
  return v;
}

ValeurReglage valeur_pour_reglage(std::string_view cle, std::string_view texte) {
  const std::string nom(cle);
  // The record itself is one level: a value may take every other one.
  constexpr std::size_t max = PROFONDEUR_JSON_MAX - 1;
  if (profondeur_json(texte, max) > max) {
    return {std::nullopt,
            "valeur refusée pour " + nom + ": plus de " + std::to_string(max) + " niveaux imbriqués",
            {}};
  }
  Valeur v = valeur_depuis_argument(texte);
  const Reglage* connu = reglage_connu(cle);
  if (connu == nullptr) {
    return {std::move(v), {}, "⚠️ réglage inconnu: " + nom + " (gardé tel quel dans config.json)"};
  }
  const char* attendu = nullptr;
  switch (connu->type) {
    case TypeReglage::booleen:
      if (!v.is_boolean()) attendu = "un booléen (true ou false)";
      break;
    case TypeReglage::reel:
      if (!v.is_number()) attendu = "un nombre réel";
      if (v.is_number()) v = v.get<double>();  // 1 is stored as 1.0, like the sliders' values
      break;
    case TypeReglage::entier:
      if (!v.is_number_integer()) attendu = "un nombre entier";
      break;
    case TypeReglage::texte:
      if (!v.is_string()) v = std::string(texte);
      break;
  }
  if (attendu != nullptr) {
    const std::string montre = text::couper(texte, 40);  // enough to recognise it
    return {std::nullopt,
            "valeur refusée pour " + nom + ": " + attendu + " attendu, pas " + montre +
                (montre.size() < texte.size() ? "…" : ""),
            {}};
  }
  return {std::move(v), {}, {}};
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
  std::lock_guard ecriture(ecriture_);
  // Held until the end: another process waits, then reads what this one wrote.
  std::optional<FichierPartage> fichier;
  std::string erreur;
  try {
    fichier.emplace(fichier_);
  } catch (const std::exception& e) {
    erreur = e.what();
  }
  std::optional<Valeur> record;
  if (fichier) {
    if (const auto disque = fichier->lire()) record = _depuis_texte(*disque);
  }
  if (!record) record = copie();
  en_attente_[cle] = std::move(valeur);
  for (const auto& [k, v] : en_attente_.items()) (*record)[k] = v;
  const std::string contenu = config_en_texte(*record);
  {
    std::lock_guard lock(mutex_);
    record_ = std::move(*record);
  }
  if (fichier) {
    try {
      fichier->ecrire(contenu);
    } catch (const std::exception& e) {
      erreur = e.what();
    }
  }
  if (!erreur.empty()) {
    console_ligne("❌ Erreur sauvegarde config: " + erreur);
    return false;
  }
  en_attente_ = Valeur::object();
  console_ligne(ligne);
  return true;
}

}  // namespace nerio
