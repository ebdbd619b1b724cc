#include "engine/startup.h"

#include <stdexcept>

#include "core/dotenv.h"
#include "core/path_text.h"
#include "core/text.h"
#include "engine/system_actions.h"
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

std::string lire_cle(const AppPaths& chemins) {
  charger_dotenv(chemins.env_file);
  return text::sans_blancs(platform::lire_env("MIMO_API_KEY").value_or(""));
}

const std::string& journaliser(SecurityLog& journal, const std::string& cle) {
  try {
    journaliser_cle_au_demarrage(journal, cle);
  } catch (const std::exception& e) {
    throw std::runtime_error("impossible d'écrire " + utf8(journal.fichier()) + ": " + e.what());
  }
  return cle;
}

}  // namespace

Noyau::Noyau(Options options)
    : chemins(avec_dossiers(options.chemins)),
      journal(chemins.security_log()),
      rate_limiter(30, 60.0),
      restaurants(chemins.restaurants_file()),
      api_key(journaliser(journal, lire_cle(chemins))),
      settings(chemins.config_file()),
      ia(IaClient::Options{api_key, api_base_depuis_env()}, settings),
      moteur(ReplyEngine::Dependances{
          rate_limiter, journal, restaurants, [this](std::string_view q) { return ia.appeler_ia(q); },
          options.actions ? *options.actions : actions_plateforme(), chemins.notes_file(),
          DossiersSauvegarde{},
          [this](std::string_view q, const EcouteurIa& e) { return ia.appeler_ia(q, e); }}) {}

Noyau& demarrer_noyau(Noyau::Options options) {
  return *new Noyau(std::move(options));
}

}  // namespace nerio
