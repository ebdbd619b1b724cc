#include "engine/startup.h"

#include <stdexcept>

#include "core/path_text.h"
#include "engine/system_actions.h"
#include "platform/backup_folders.h"
#include "platform/environment.h"
#include "security/guard.h"

namespace nerio {

namespace {

// Each step runs in a member initialiser, so the order of the members is the
// order of start-up.
const AppPaths& avec_dossiers(const AppPaths& chemins) {
  creer_dossiers(chemins);
  return chemins;
}

const std::string& journaliser(SecurityLog& journal, const std::string& cle) {
  try {
    journaliser_cle_au_demarrage(journal, cle);
  } catch (const std::exception& e) {
    throw std::runtime_error("impossible d'écrire " + utf8(journal.fichier()) + ": " + e.what());
  }
  return cle;
}

DossiersSauvegarde dossiers_par_defaut(const AppPaths& chemins) {
  const auto d = platform::dossiers_sauvegarde_par_defaut(chemins.data_dir);
  return {d.application, d.sauvegarde};
}

}  // namespace

Noyau::Noyau(Options options)
    : chemins(avec_dossiers(options.chemins)),
      journal(chemins.security_log()),
      rate_limiter(30, 60.0),
      restaurants(chemins.restaurants_file()),
      environnement_ia(charger_environnement_ia(chemins.env_file)),
      api_key(journaliser(journal, environnement_ia.cle.value_or(""))),
      settings(chemins.config_file()),
      horloge(horloge_du_programme()),
      minuteurs(chemins.minuteurs_file()),
      service_ia(settings, environnement_ia, chemins.private_dir / FICHIER_CLE_IA),
      cle_reconnaissance(
          chemins.private_dir / "reconnaissance_cle.json",
          [this] { return settings.lire(reglage<std::string_view>("reconnaissance_adresse")); }),
      ia(
          [this] {
            IaClient::Options o;
            o.parametres = [this] { return service_ia.parametres(); };
            return o;
          }(),
          settings),
      moteur(ReplyEngine::Dependances{
          rate_limiter, journal, restaurants, [this](std::string_view q) { return ia.appeler_ia(q); },
          options.actions ? *options.actions : actions_plateforme(), chemins.notes_file(),
          dossiers_par_defaut(chemins),
          [this](std::string_view q, const EcouteurIa& e) { return ia.appeler_ia(q, e); },
          [this](std::string_view q, const EcouteurIa& e) { return ia.demander(q, e); }, &settings, &minuteurs,
          [this] { return horloge(); }}) {}

Noyau& demarrer_noyau(Noyau::Options options) {
  return *new Noyau(std::move(options));
}

}  // namespace nerio
