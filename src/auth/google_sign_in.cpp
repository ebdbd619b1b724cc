#include "auth/google_sign_in.h"

#include <exception>

#include "auth/google_client.h"
#include "auth/loopback_listener.h"
#include "auth/pkce.h"
#include "auth/token_store.h"
#include "core/text.h"

namespace nerio::auth {

std::string message_echec(const ErreurConnexion& erreur) {
  if (erreur.genre() == ErreurConnexion::Genre::Composant) return MESSAGE_COMPOSANT;
  if (text::minuscules(erreur.what()).find("access_denied") != std::string::npos) return MESSAGE_REFUS;
  return MESSAGE_GENERAL;
}

IssueConnexion connecter_google(const OptionsConnexion& options) {
  IssueConnexion issue;
  try {
    try {
      const ClientGoogle client = lire_client_google(options.fichier_client);
      const Pkce pkce = nouveau_pkce();
      const std::string etat = nouvel_etat();
      std::string code, retour;
      {
        EcouteurBoucle ecouteur(etat);
        retour = ecouteur.adresse_retour();
        const std::string page = adresse_autorisation(client, retour, etat, pkce.defi);
        if (!options.ouvrir_navigateur || !options.ouvrir_navigateur(page))
          throw ErreurConnexion("navigateur impossible à ouvrir");
        const RetourNavigateur r = ecouteur.attendre();
        if (!r.erreur.empty()) throw ErreurConnexion("retour du navigateur : " + r.erreur);
        code = r.code;
      }
      const auto credential = echanger_code(client, code, retour, pkce.verificateur);
      try {
        ecrire_jeton(options.fichier_jeton, credential.dump());
      } catch (const std::exception& e) {
        throw ErreurConnexion(std::string("écriture du jeton : ") + e.what());
      }
      issue.jeton_ecrit = true;
      verifier_userinfo(options.url_userinfo.empty() ? adresse_userinfo() : options.url_userinfo,
                        credential["token"].get<std::string>(), options.silence_userinfo);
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
