#include "net/cle_par_origine.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>

#include "core/console.h"
#include "core/json_file.h"
#include "core/plafonds.h"
#include "net/origine.h"
#include "platform/hex.h"

namespace nerio::net {

namespace {

constexpr std::string_view PERMISSIONS = "permissions";

std::optional<std::string> origine_texte(std::string_view adresse) {
  const auto o = origine_de(adresse);
  if (!o) return std::nullopt;
  return o->texte();
}

}  // namespace

ClesParOrigine::ClesParOrigine(std::filesystem::path fichier, std::string usage,
                               std::function<std::string()> origine_heritee)
    : fichier_(std::move(fichier)), usage_(std::move(usage)), origine_heritee_(std::move(origine_heritee)) {}

std::optional<std::string> ClesParOrigine::_ouvrir(const std::string& origine, const Entree& e,
                                                   bool heritee) const {
  if (e.protection == PERMISSIONS) return e.cle;
  if (e.protection != platform::mecanisme_systeme()) return std::nullopt;
  const auto octets = platform::depuis_hex(e.cle);
  if (!octets) return std::nullopt;
  auto clair = platform::desceller_secret(usage_, *octets);
  if (!clair || heritee) return clair;
  // The origin sealed with the key must be the entry's own.
  const std::string tete = origine + "\n";
  if (clair->compare(0, tete.size(), tete) != 0) return std::nullopt;
  return clair->substr(tete.size());
}

void ClesParOrigine::_charger() {
  if (charge_) return;
  charge_ = true;
  const auto texte = lire_fichier(fichier_, PLAFOND_JETON);
  if (!texte) return;
  const auto j = analyser_json<nlohmann::json>(*texte);
  if (j.is_discarded() || !j.is_object()) return;
  const auto chaine = [](const nlohmann::json& o, const char* nom) -> std::optional<std::string> {
    const auto it = o.find(nom);
    if (it == o.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  if (const auto cles = j.find("cles"); cles != j.end() && cles->is_array()) {
    for (const auto& c : *cles) {
      if (!c.is_object()) continue;
      const auto origine = chaine(c, "origine");
      const auto protection = chaine(c, "protection");
      const auto cle = chaine(c, "cle");
      if (!origine || !protection || !cle) continue;
      Entree e{*protection, *cle, std::nullopt};
      e.claire = _ouvrir(*origine, e, false);
      entrees_[*origine] = std::move(e);
    }
    return;
  }
  // The single key of before: it went to the address in use, and stays hers.
  const auto protection = chaine(j, "protection");
  const auto cle = chaine(j, "cle");
  if (!protection || !cle || !origine_heritee_) return;
  const auto origine = origine_texte(origine_heritee_());
  if (!origine) return;
  Entree e{*protection, *cle, std::nullopt};
  e.claire = _ouvrir(*origine, e, true);
  if (!e.claire) return;
  // Written again in today's form at the next save, sealed with its origin.
  e.protection.clear();
  entrees_[*origine] = std::move(e);
}

std::string ClesParOrigine::lire(std::string_view adresse) {
  const auto origine = origine_texte(adresse);
  if (!origine) return {};
  std::lock_guard lock(mutex_);
  _charger();
  const auto it = entrees_.find(*origine);
  if (it == entrees_.end() || !it->second.claire) return {};
  return *it->second.claire;
}

platform::Protection ClesParOrigine::enregistrer(std::string_view adresse, std::string_view cle) {
  const auto origine = origine_texte(adresse);
  if (!origine) throw std::runtime_error("adresse sans origine http(s) : " + std::string(adresse));
  std::lock_guard lock(mutex_);
  _charger();
  auto avant = entrees_;
  platform::Protection protection = platform::Protection::Systeme;
  if (cle.empty()) {
    entrees_.erase(*origine);
  } else {
    const platform::SecretScelle s = platform::sceller_secret(usage_, *origine + "\n" + std::string(cle));
    protection = s.protection;
    const bool systeme = protection == platform::Protection::Systeme;
    entrees_[*origine] = Entree{systeme ? platform::mecanisme_systeme() : std::string(PERMISSIONS),
                                systeme ? platform::en_hex(s.octets) : std::string(cle), std::string(cle)};
  }
  // A key carried over from the single-key form is sealed again with its origin.
  for (auto& [o, e] : entrees_) {
    if (!e.protection.empty() || !e.claire) continue;
    const platform::SecretScelle s = platform::sceller_secret(usage_, o + "\n" + *e.claire);
    const bool systeme = s.protection == platform::Protection::Systeme;
    e.protection = systeme ? platform::mecanisme_systeme() : std::string(PERMISSIONS);
    e.cle = systeme ? platform::en_hex(s.octets) : *e.claire;
  }
  try {
    _ecrire();
  } catch (...) {
    entrees_ = std::move(avant);
    throw;
  }
  if (protection == platform::Protection::Permissions) {
    console_ligne("Aucun trousseau de secrets disponible : " + fichier_.filename().string() +
                  " n'est protégé que par ses permissions (lecture réservée à ton compte).");
  }
  return protection;
}

void ClesParOrigine::_ecrire() const {
  if (entrees_.empty()) {
    std::error_code ec;
    std::filesystem::remove(fichier_, ec);
    if (ec) throw std::system_error(ec, "suppression de " + fichier_.string());
    return;
  }
  nlohmann::ordered_json cles = nlohmann::ordered_json::array();
  for (const auto& [origine, e] : entrees_) {
    nlohmann::ordered_json c;
    c["origine"] = origine;
    c["protection"] = e.protection;
    c["cle"] = e.cle;
    cles.push_back(std::move(c));
  }
  nlohmann::ordered_json j;
  j["cles"] = std::move(cles);
  platform::ecrire_fichier_prive(fichier_, avec_fins_de_ligne(j.dump(2) + "\n"));
}

}  // namespace nerio::net
