#include "core/settings.h"

#include "core/console.h"
#include "core/json_file.h"
#include "core/langues.h"
#include "core/plafonds.h"
#include "core/reglages_permis.h"
#include "core/text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace nerio {

Valeur config_par_defaut() {
  Valeur r = Valeur::object();
  for (const DefinitionReglage& d : REGLAGES) {
    std::visit(
        [&](const auto& defaut) {
          using T = std::decay_t<decltype(defaut)>;
          if constexpr (std::is_same_v<T, std::string_view>) {
            r[std::string(d.cle)] = std::string(defaut);
          } else {
            r[std::string(d.cle)] = defaut;
          }
        },
        d.defaut);
  }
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
  const auto contenu = lire_fichier(fichier, PLAFOND_REGLAGES);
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
  FichierPartage(fichier, PLAFOND_REGLAGES).ecrire(texte);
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

namespace {

std::string liste(auto const& valeurs) {
  std::string out;
  for (std::string_view v : valeurs) out += (out.empty() ? "" : ", ") + std::string(v);
  return out;
}

// 100, 0.5: as the settings page shows them.
std::string borne_en_texte(double x) {
  if (x == std::trunc(x)) return std::to_string(static_cast<long long>(x));
  return _reel_en_texte(x);
}

// Why a value of the right type is not one the setting may take; empty when it is.
std::string hors_des_valeurs_permises(std::string_view cle, const Valeur& v) {
  for (const BornesReglage& b : BORNES_REGLAGES) {
    if (b.cle != cle || !v.is_number()) continue;
    const double x = v.get<double>();
    if (!(x >= b.min && x <= b.max))
      return "entre " + borne_en_texte(b.min) + " et " + borne_en_texte(b.max) + " attendu";
  }
  if (cle == "langue" && v.is_string()) {
    std::array<std::string_view, LANGUES.size()> codes{};
    for (std::size_t i = 0; i < LANGUES.size(); ++i) codes[i] = LANGUES[i].code;
    if (std::find(codes.begin(), codes.end(), v.get<std::string>()) == codes.end())
      return "un code de langue attendu (" + liste(codes) + ")";
  }
  if (cle == "reponse_longueur" && v.is_string() &&
      std::find(LONGUEURS_REPONSE.begin(), LONGUEURS_REPONSE.end(), v.get<std::string>()) ==
          LONGUEURS_REPONSE.end())
    return "une longueur attendue (" + liste(LONGUEURS_REPONSE) + ")";
  const auto parmi = [&](const auto& permis) {
    return std::find(permis.begin(), permis.end(), v.get<std::string>()) != permis.end();
  };
  if (cle == "reconnaissance" && v.is_string() && !parmi(MODES_RECONNAISSANCE))
    return "une reconnaissance attendue (" + liste(MODES_RECONNAISSANCE) + ")";
  if (cle == "voix_moteur" && v.is_string() && !parmi(MOTEURS_VOIX))
    return "un moteur de voix attendu (" + liste(MOTEURS_VOIX) + ")";
  return {};
}

}  // namespace

ValeurReglage valeur_pour_reglage(std::string_view cle, std::string_view texte) {
  // Shown back on a terminal: its control characters written out.
  const std::string nom = text::echapper_controles(cle);
  if (text::sans_blancs(cle).empty()) return {std::nullopt, "réglage refusé: clé vide", {}};
  // The record itself is one level: a value may take every other one.
  constexpr std::size_t max = PROFONDEUR_JSON_MAX - 1;
  if (profondeur_json(texte, max) > max) {
    return {std::nullopt,
            "valeur refusée pour " + nom + ": plus de " + std::to_string(max) + " niveaux imbriqués",
            {}};
  }
  Valeur v = valeur_depuis_argument(texte);
  const std::size_t i = indice_reglage(cle);
  if (i == REGLAGES.size()) {
    // Never stored: a secret typed under a made-up name would sit in clear in
    // config.json. The value is not shown back either.
    std::vector<std::string_view> connues;
    for (const auto& r : REGLAGES) connues.push_back(r.cle);
    return {std::nullopt, "réglage inconnu: " + nom + " (réglages connus : " + liste(connues) + ")", {}};
  }
  const char* attendu = nullptr;
  const Defaut& defaut = REGLAGES[i].defaut;
  if (std::holds_alternative<bool>(defaut)) {
    if (!v.is_boolean()) attendu = "un booléen (true ou false)";
  } else if (std::holds_alternative<double>(defaut)) {
    if (!v.is_number()) attendu = "un nombre réel";
    if (v.is_number()) v = v.get<double>();  // 1 is stored as 1.0, like the sliders' values
  } else if (std::holds_alternative<long long>(defaut)) {
    if (!v.is_number_integer()) attendu = "un nombre entier";
  } else if (!v.is_string()) {
    v = std::string(texte);
  }
  std::string pourquoi =
      attendu != nullptr ? std::string(attendu) + " attendu" : hors_des_valeurs_permises(cle, v);
  if (!pourquoi.empty()) {
    const std::string montre = text::couper(texte, 40);  // enough to recognise it
    return {std::nullopt,
            "valeur refusée pour " + nom + ": " + pourquoi + ", pas " + text::echapper_controles(montre) +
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

bool Settings::lu(const Valeur& v, bool defaut) {
  return v.is_boolean() ? v.get<bool>() : defaut;
}

double Settings::lu(const Valeur& v, double defaut) {
  return v.is_number() ? v.get<double>() : defaut;
}

long long Settings::lu(const Valeur& v, long long defaut) {
  if (v.is_number_integer()) return v.get<long long>();
  if (v.is_number_float()) {
    // Past the range of long long the conversion has no value: keep the default.
    const double x = std::trunc(v.get<double>());
    if (std::isfinite(x) && std::abs(x) < 9.2e18) return static_cast<long long>(x);
  }
  return defaut;
}

std::string Settings::lu(const Valeur& v, std::string_view defaut) {
  if (v.is_null()) return std::string(defaut);
  return valeur_en_clair(v);
}

bool Settings::booleen(std::string_view cle) const {
  const std::size_t i = indice_reglage(cle);
  if (i == REGLAGES.size() || !std::holds_alternative<bool>(REGLAGES[i].defaut)) {
    throw std::invalid_argument("pas un réglage booléen: " + std::string(cle));
  }
  return lire(Reglage<bool>{i});
}

Valeur Settings::copie() const {
  std::lock_guard lock(mutex_);
  return record_;
}

bool Settings::modifier_config(const std::string& cle, Valeur valeur) {
  return modifier_reglage(cle, std::move(valeur)) == Modification::Enregistree;
}

Settings::Modification Settings::modifier_reglage(const std::string& cle, Valeur valeur) {
  const Modification m = modifier_et_sauver(cle, std::move(valeur));
  if (m != Modification::Refusee) prevenir(cle);  // the record holds the new value either way
  return m;
}

Settings::Modification Settings::modifier_et_sauver(const std::string& cle, Valeur valeur) {
  const std::string ligne =
      "⚙️ " + text::echapper_controles(cle) + " = " + text::echapper_controles(valeur_en_clair(valeur));
  std::lock_guard ecriture(ecriture_);
  // Held until the end: another process waits, then reads what this one wrote.
  std::optional<FichierPartage> fichier;
  std::string erreur;
  try {
    fichier.emplace(fichier_, PLAFOND_REGLAGES);
  } catch (const std::exception& e) {
    erreur = e.what();
  }
  std::optional<Valeur> record;
  if (fichier) {
    if (const auto disque = fichier->lire()) {
      record = _depuis_texte(*disque);
      if (!record) fichier->illisible();
    }
  }
  if (!record) record = copie();
  Valeur avant = en_attente_;
  en_attente_[cle] = std::move(valeur);
  for (const auto& [k, v] : en_attente_.items()) (*record)[k] = v;
  const std::string contenu = config_en_texte(*record);
  // A file past its cap would never be read back: every setting would be lost
  // at the next start. The value is refused and nothing changes.
  if (contenu.size() > PLAFOND_REGLAGES) {
    en_attente_ = std::move(avant);
    console_ligne("❌ valeur refusée pour " + text::echapper_controles(cle) + ": config.json dépasserait " +
                  std::to_string(PLAFOND_REGLAGES / MIO) + " Mio (" + std::to_string(contenu.size()) +
                  " octets), la taille au-delà de laquelle il ne serait plus relu");
    return Modification::Refusee;
  }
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
    return Modification::NonEnregistree;
  }
  en_attente_ = Valeur::object();
  console_ligne(ligne);
  return Modification::Enregistree;
}

std::size_t Settings::ajouter_ecouteur(Ecouteur ecouteur) {
  std::lock_guard lock(ecouteurs_mutex_);
  ecouteurs_.emplace_back(prochain_ecouteur_, std::move(ecouteur));
  return prochain_ecouteur_++;
}

void Settings::retirer_ecouteur(std::size_t numero) {
  std::lock_guard lock(ecouteurs_mutex_);
  std::erase_if(ecouteurs_, [&](const auto& e) { return e.first == numero; });
}

void Settings::prevenir(const std::string& cle) {
  // Called outside the locks, so that a listener may read, change the
  // settings or remove itself.
  std::vector<std::pair<std::size_t, Ecouteur>> copie;
  {
    std::lock_guard lock(ecouteurs_mutex_);
    copie = ecouteurs_;
  }
  for (const auto& [numero, ecouteur] : copie) ecouteur(cle);
}

}  // namespace nerio
