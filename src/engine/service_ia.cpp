/*
 * Works out the address, model and key used to reach the AI service. Values from the environment
 * or the .env file come first, then the saved settings or the key file; address and model end in
 * built-in defaults. The key file is a small JSON envelope that names how its key is protected,
 * and CleIa keeps the opened key in memory behind a mutex.
 */
#include "engine/service_ia.h"

#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>

#include "core/console.h"
#include "core/dotenv.h"
#include "core/json_file.h"
#include "core/text.h"
#include "platform/environment.h"
#include "platform/hex.h"
#include "platform/secret_store.h"

namespace nerio {

namespace {

constexpr std::string_view USAGE_CLE = "ia_cle";

// A variable that is set but blank counts as absent, so it does not hide the settings or the key
// file.
std::optional<std::string> variable(const char* nom) {
  auto v = platform::lire_env(nom);
  if (!v) return std::nullopt;
  std::string t = text::sans_blancs(*v);
  if (t.empty()) return std::nullopt;
  return t;
}

// Each failure gives an empty key: no file, bad JSON, a missing field, bad hex, or a secret that
// does not unseal.
std::string ouvrir(const std::filesystem::path& fichier) {
  const auto texte = lire_fichier(fichier);
  if (!texte) return {};
  const auto j = analyser_json<nlohmann::json>(*texte);
  if (j.is_discarded() || !j.is_object()) return {};
  const auto protection = j.find("protection");
  const auto cle = j.find("cle");
  if (protection == j.end() || !protection->is_string() || cle == j.end() || !cle->is_string()) return {};
  if (*protection == "permissions") return cle->get<std::string>();
  // A key sealed by a mechanism other than this system's cannot be opened here, so it reads as no
  // key.
  if (*protection != platform::mecanisme_systeme()) return {};
  const auto octets = platform::depuis_hex(cle->get<std::string>());
  if (!octets) return {};
  return platform::desceller_secret(USAGE_CLE, *octets).value_or("");
}

}  // namespace

// Trailing slashes are cut from the argument only, so the preset addresses have to be written
// without one.
std::size_t preset_pour_adresse(std::string_view adresse) {
  while (!adresse.empty() && adresse.back() == '/') adresse.remove_suffix(1);
  const std::size_t n = std::size(PRESETS_IA);
  // The last preset is left out of the comparison because it is the answer when nothing matches:
  // with four presets, 0 to 2 are compared and 3 is the fallback.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (PRESETS_IA[i].adresse == adresse) return i;
  }
  return n - 1;
}

EnvironnementIa charger_environnement_ia(const std::filesystem::path& dotenv) {
  // Has to be noted before charger_dotenv() runs; afterwards both origins look the same.
  const bool adresse_avant = variable("MIMO_API_BASE").has_value();
  const bool cle_avant = variable("MIMO_API_KEY").has_value();
  charger_dotenv(dotenv);
  EnvironnementIa e;
  e.adresse = variable("MIMO_API_BASE");
  if (e.adresse) e.adresse_vient = adresse_avant ? Provenance::Environnement : Provenance::FichierEnv;
  e.cle = variable("MIMO_API_KEY");
  if (e.cle) e.cle_vient = cle_avant ? Provenance::Environnement : Provenance::FichierEnv;
  return e;
}

std::string CleIa::lire() {
  std::lock_guard lock(mutex_);
  // An empty result is remembered too, so the file is opened once and later changes on disk go
  // unseen until enregistrer() is called.
  if (!connue_) connue_ = ouvrir(fichier_);
  return *connue_;
}

platform::Protection CleIa::enregistrer(std::string_view cle) {
  std::lock_guard lock(mutex_);
  // An empty key means deletion. Removing a file that does not exist is no error, and a real
  // failure throws before the remembered key changes.
  if (cle.empty()) {
    std::error_code ec;
    std::filesystem::remove(fichier_, ec);
    if (ec) throw std::system_error(ec, "suppression de " + fichier_.string());
    connue_ = std::string();
    return platform::Protection::Systeme;
  }
  const platform::SecretScelle scelle = platform::sceller_secret(USAGE_CLE, cle);
  nlohmann::ordered_json enveloppe;
  const bool systeme = scelle.protection == platform::Protection::Systeme;
  enveloppe["protection"] = systeme ? platform::mecanisme_systeme() : "permissions";
  // Sealed bytes need not be valid UTF-8, which a JSON string requires, hence the hex.
  enveloppe["cle"] = systeme ? platform::en_hex(scelle.octets) : scelle.octets;
  platform::ecrire_fichier_prive(fichier_, avec_fins_de_ligne(enveloppe.dump(2) + "\n"));
  // Set after the write, so an exception there leaves the previous key in memory.
  connue_ = std::string(cle);
  if (!systeme) {
    console_ligne("Aucun trousseau de secrets disponible : " + fichier_.filename().string() +
                  " n'est protégé que par ses permissions (lecture réservée à ton compte).");
  }
  return scelle.protection;
}

std::string ServiceIa::adresse() const {
  if (env_.adresse) return *env_.adresse;
  std::string a = text::sans_blancs(settings_.lire(reglage<std::string_view>("ia_adresse")));
  return a.empty() ? std::string(API_BASE_PAR_DEFAUT) : a;
}

std::string ServiceIa::modele() const {
  std::string m = text::sans_blancs(settings_.lire(reglage<std::string_view>("ia_modele")));
  return m.empty() ? std::string(MODELE_IA) : m;
}

Provenance ServiceIa::provenance_adresse() const {
  if (env_.adresse) return env_.adresse_vient;
  // A saved address identical to the default is reported as ParDefaut.
  return adresse() == API_BASE_PAR_DEFAUT ? Provenance::ParDefaut : Provenance::Fenetre;
}

ParametresIa ServiceIa::parametres() {
  // The key file is consulted only when the environment gives no key.
  return ParametresIa{adresse(), modele(), env_.cle ? *env_.cle : cle_.lire()};
}

ParametresIa ServiceIa::parametres_avec(std::string cle) const {
  // A key from the environment wins even over the one passed in.
  if (env_.cle) cle = *env_.cle;
  return ParametresIa{adresse(), modele(), std::move(cle)};
}

}  // namespace nerio
