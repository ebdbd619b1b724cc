#include "auth/google_sign_in.h"

#include <exception>
#include <mutex>

#include "auth/google_client.h"
#include "auth/loopback_listener.h"
#include "auth/pkce.h"
#include "auth/token_store.h"
#include "core/text.h"

namespace nerio::auth {

std::string message_echec(const ErreurConnexion& erreur) {
  if (erreur.genre() == ErreurConnexion::Genre::Composant) return MESSAGE_COMPOSANT;
  if (text::minuscules(erreur.what()).find("access_denied") != std::string::npos) return MESSAGE_REFUS;
  if (std::string_view(erreur.what()).find(ATTENTE_DEPASSEE) != std::string_view::npos) return MESSAGE_DELAI;
  return MESSAGE_GENERAL;
}

namespace {

constexpr const char* FLUX_REMPLACE = "connexion remplacée par une nouvelle demande";

// The flow waiting for its browser, if any: a new flow ends it, so no
// listener outlives the sign-in the user is doing. Never destroyed: a flow
// on a detached thread may still leave while the process ends.
struct FluxCourant {
  std::mutex m;
  EcouteurBoucle* ecouteur = nullptr;
};
FluxCourant& flux_courant() {
  static auto* f = new FluxCourant;
  return *f;
}

// Makes `ecouteur` the current flow for its life, ending the one before.
class Inscription {
 public:
  explicit Inscription(EcouteurBoucle& ecouteur) : ecouteur_(ecouteur) {
    std::lock_guard lock(flux_courant().m);
    if (flux_courant().ecouteur != nullptr) flux_courant().ecouteur->annuler(FLUX_REMPLACE);
    flux_courant().ecouteur = &ecouteur_;
  }
  ~Inscription() {
    std::lock_guard lock(flux_courant().m);
    if (flux_courant().ecouteur == &ecouteur_) flux_courant().ecouteur = nullptr;
  }
  Inscription(const Inscription&) = delete;
  Inscription& operator=(const Inscription&) = delete;

 private:
  EcouteurBoucle& ecouteur_;
};

}  // namespace

IssueConnexion connecter_google(const OptionsConnexion& options) {
  IssueConnexion issue;
  try {
    try {
      const ClientGoogle client = lire_client_google(options.fichier_client);
      const Pkce pkce = nouveau_pkce();
      const std::string etat = nouvel_etat();
      std::string code, retour;
      {
        EcouteurBoucle ecouteur(etat, options.delai_navigateur);
        const Inscription courant(ecouteur);
        retour = ecouteur.adresse_retour();
        const std::string page = adresse_autorisation(client, retour, etat, pkce.defi);
        if (!options.ouvrir_navigateur || !options.ouvrir_navigateur(page))
          throw ErreurConnexion("navigateur impossible à ouvrir");
        const RetourNavigateur r = ecouteur.attendre();
        if (r.erreur == FLUX_REMPLACE) {
          issue.remplacee = true;
          throw ErreurConnexion(r.erreur);
        }
        if (!r.erreur.empty()) throw ErreurConnexion("retour du navigateur : " + r.erreur);
        code = r.code;
      }
      const auto credential =
          echanger_code(client, code, retour, pkce.verificateur, options.delai_total_jeton);
      try {
        ecrire_jeton(options.fichier_jeton, credential.dump());
      } catch (const std::exception& e) {
        throw ErreurConnexion(std::string("écriture du jeton : ") + e.what());
      }
      issue.jeton_ecrit = true;
      verifier_userinfo(options.url_userinfo.empty() ? adresse_userinfo() : options.url_userinfo,
                        credential["token"].get<std::string>(), options.silence_userinfo,
                        options.delai_total_userinfo);
      issue.reussie = true;
    } catch (const ErreurConnexion&) {
      throw;
    } catch (const std::exception& e) {
      throw ErreurConnexion(e.what());
    }
  } catch (const ErreurConnexion& e) {
    issue.reussie = false;
    issue.message = message_echec(e);
    issue.detail = e.what();
  }
  return issue;
}

}  // namespace nerio::auth
