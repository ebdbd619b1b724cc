#include "engine/service_ia.h"

#include <iterator>

#include "core/dotenv.h"
#include "core/text.h"
#include "platform/environment.h"

namespace nerio {

namespace {

// A variable that is set but blank counts as absent, so it does not hide the settings or the key
// file.
std::optional<std::string> variable(const char* nom) {
  auto v = platform::lire_env(nom);
  if (!v) return std::nullopt;
  std::string t = text::sans_blancs(*v);
  if (t.empty()) return std::nullopt;
  return t;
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

ServiceIa::ServiceIa(const Settings& settings, EnvironnementIa env, std::filesystem::path fichier_cle)
    : settings_(settings),
      env_(std::move(env)),
      cles_(std::move(fichier_cle), std::string(USAGE_CLE_IA), [this] { return adresse(); }) {}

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
  std::string a = adresse();
  std::string cle = env_.cle ? *env_.cle : cles_.lire(a);
  return ParametresIa{std::move(a), modele(), std::move(cle)};
}

ParametresIa ServiceIa::parametres_avec(std::string cle) const {
  // A key from the environment wins even over the one passed in.
  if (env_.cle) cle = *env_.cle;
  return ParametresIa{adresse(), modele(), std::move(cle)};
}

}  // namespace nerio
