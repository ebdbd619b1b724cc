#include "auth/token_store.h"

#include <mutex>
#include <nlohmann/json.hpp>

#include "auth/base64.h"
#include "auth/json_borne.h"
#include "core/console.h"
#include "core/json_file.h"
#include "core/plafonds.h"

namespace nerio::auth {

namespace {

// Two flows that finish together write one after the other.
std::mutex mutex_jeton;

// Temporary files a crash left beside the token (only this process writes
// it, and only under mutex_jeton, so none of them is in use).
void nettoyer_temporaires(const std::filesystem::path& fichier) {
  std::error_code ec;
  const std::string prefixe = fichier.filename().string() + ".tmp";
  for (std::filesystem::directory_iterator it(fichier.parent_path(), ec), fin; !ec && it != fin;
       it.increment(ec)) {
    if (it->path().filename().string().rfind(prefixe, 0) == 0) {
      std::error_code ignore;
      std::filesystem::remove(it->path(), ignore);
    }
  }
}

}  // namespace

platform::Protection ecrire_jeton(const std::filesystem::path& fichier, const std::string& credential_json) {
  std::lock_guard lock(mutex_jeton);
  nettoyer_temporaires(fichier);
  const platform::SecretScelle scelle = platform::sceller_secret(USAGE_JETON, credential_json);
  nlohmann::ordered_json enveloppe;
  if (scelle.protection == platform::Protection::Systeme) {
    enveloppe["protection"] = platform::mecanisme_systeme();
    enveloppe["jeton"] = base64(scelle.octets);
  } else {
    enveloppe["protection"] = "permissions";
    enveloppe["jeton"] = nlohmann::ordered_json::parse(credential_json);
  }
  platform::ecrire_fichier_prive(fichier, avec_fins_de_ligne(enveloppe.dump(2) + "\n"));
  if (scelle.protection == platform::Protection::Permissions) {
    console_ligne("Aucun trousseau de secrets disponible : " + fichier.filename().string() +
                  " n'est protégé que par ses permissions (lecture réservée à ton compte).");
  }
  return scelle.protection;
}

std::optional<std::string> lire_jeton(const std::filesystem::path& fichier) {
  const auto texte = lire_fichier(fichier, PLAFOND_JETON);
  if (!texte) return std::nullopt;
  const auto j = lire_json(*texte);
  if (!j || !j->is_object()) return std::nullopt;
  const auto protection = j->find("protection");
  const auto jeton = j->find("jeton");
  if (protection == j->end() || !protection->is_string() || jeton == j->end()) return std::nullopt;
  if (*protection == "permissions") return jeton->is_object() ? std::optional(jeton->dump()) : std::nullopt;
  if (*protection != platform::mecanisme_systeme() || !jeton->is_string()) return std::nullopt;
  const auto octets = depuis_base64(jeton->get<std::string>());
  if (!octets) return std::nullopt;
  return platform::desceller_secret(USAGE_JETON, *octets);
}

bool jeton_present(const std::filesystem::path& fichier) {
  std::error_code ec;
  return std::filesystem::exists(fichier, ec);
}

}  // namespace nerio::auth
