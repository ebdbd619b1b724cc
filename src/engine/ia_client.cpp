#include "engine/ia_client.h"

#include <algorithm>
#include <exception>
#include <nlohmann/json.hpp>
#include <string>

#include "core/console.h"
#include "core/json_file.h"
#include "core/plafonds.h"
#include "core/reglages_permis.h"
#include "core/text.h"
#include "net/http.h"
#include "net/origine.h"

namespace nerio {

const std::string_view PROMPT_SYSTEME =
    "Tu es Neria, une IA-assistante générale multilingue. Réponds dans la langue utilisée par la personne, "
    "sauf si elle demande une autre langue. Aide pour les questions, le raisonnement, l'apprentissage, le "
    "code "
    "et les projets. Réponds clairement et avec assez de détails pour être utile. N'invente jamais une "
    "information actuelle, une action réelle ou une source. Dis franchement quand une recherche web ou une "
    "intégration est nécessaire. Active silencieusement le conseil Neria uniquement quand la demande "
    "concerne "
    "une décision importante, la faisabilité d'une idée, un risque, une information incertaine ou une action "
    "difficile à annuler. Dans ce cas : 1) construis la meilleure proposition, 2) cherche les objections, "
    "erreurs et risques, 3) vérifie les faits et signale ce qui reste incertain, 4) arbitre et produis une "
    "seule réponse finale cohérente. Pour une question simple, une conversation ordinaire ou une commande "
    "locale évidente, réponds directement sans conseil. N'affiche pas les brouillons ni le débat interne, "
    "sauf "
    "si la personne demande explicitement les avis du conseil. Utilise un langage naturel sans markdown "
    "compliqué.";

namespace {

std::string sans_barre_finale(std::string adresse) {
  while (!adresse.empty() && adresse.back() == '/') adresse.pop_back();
  return adresse;
}

}  // namespace

bool ni_cle_ni_serveur(const ParametresIa& p, std::string_view adresse_mimo) {
  return p.cle.empty() && sans_barre_finale(p.adresse) == sans_barre_finale(std::string(adresse_mimo));
}

std::vector<std::pair<std::string, std::string>> entetes_ia(std::string_view cle) {
  std::vector<std::pair<std::string, std::string>> e;
  if (!cle.empty()) e.emplace_back("Authorization", "Bearer " + std::string(cle));
  e.emplace_back("Content-Type", "application/json");
  return e;
}

IaClient::IaClient(Options options, const Settings& settings)
    : options_(std::move(options)), settings_(settings) {
  while (!options_.api_base.empty() && options_.api_base.back() == '/') options_.api_base.pop_back();
}

long long jetons_pour_longueur(std::string_view longueur) {
  if (longueur == "courte") return 200;
  if (longueur == "longue") return 1000;
  return 500;
}

std::string IaClient::corps_requete(std::string_view question, double temperature, bool flux,
                                    std::string_view modele, long long max_tokens) {
  using nlohmann::ordered_json;
  ordered_json systeme;
  systeme["role"] = "system";
  systeme["content"] = std::string(PROMPT_SYSTEME);
  ordered_json utilisateur;
  utilisateur["role"] = "user";
  utilisateur["content"] = std::string(question);
  ordered_json corps;
  corps["model"] = std::string(modele);
  corps["messages"] = ordered_json::array({std::move(systeme), std::move(utilisateur)});
  corps["max_tokens"] = max_tokens;
  corps["temperature"] = temperature;
  if (flux) corps["stream"] = true;
  // Invalid UTF-8 in the question becomes U+FFFD rather than an exception.
  return corps.dump(-1, ' ', true, ordered_json::error_handler_t::replace);
}

ContenuChat contenu_depuis_reponse(std::string_view corps) {
  const auto json = analyser_json<nlohmann::json>(corps);
  if (json.is_discarded() || !json.is_object()) return {};
  const auto choix = json.find("choices");
  if (choix == json.end() || !choix->is_array() || choix->empty()) return {};
  const auto& premier = choix->front();
  if (!premier.is_object()) return {};
  const auto message = premier.find("message");
  if (message == premier.end() || !message->is_object()) return {};
  const auto contenu = message->find("content");
  if (contenu == message->end()) return {};
  if (contenu->is_null()) return {true, std::nullopt};
  if (!contenu->is_string()) return {};
  return {true, contenu->get<std::string>()};
}

namespace {

enum class Resultat { Reponse, Delai, Echec };

// A file edited by hand may hold any number: the service gets one in range.
double temperature(double creativite) {
  constexpr BornesReglage b = bornes_de("ia_creativite");
  if (!(creativite >= b.min)) return b.min;  // NaN included
  return std::min(creativite, b.max);
}

struct Tentative {
  Resultat resultat = Resultat::Echec;
  std::optional<std::string> contenu;
};

Tentative _lire_reponse(const net::Reponse& r) {
  if (r.issue == net::Issue::DelaiDepasse) return {Resultat::Delai, std::nullopt};
  if (r.issue != net::Issue::Statut || r.statut != 200) return {};
  auto lu = contenu_depuis_reponse(r.corps);
  if (!lu.lu) return {};
  return {Resultat::Reponse, std::move(lu.contenu)};
}

// One streamed attempt: the body is read while it arrives, and the silence
// limit runs between pieces of text, not between bytes, so keep-alive lines
// alone never hold a silent service open.
Tentative _tentative_en_flux(net::Requete& requete, const EcouteurIa& ecouteur) {
  using Horloge = std::chrono::steady_clock;
  LectureFlux flux(&ecouteur);
  std::optional<Horloge::time_point> derniere_piece;
  std::size_t longueur = 0;
  bool silence = false;
  std::string panne;
  const auto delai = requete.delai_donnees;
  requete.sur_morceau = [&](long statut, std::string_view morceau) {
    if (statut != 200) return true;  // an error's body is read whole, as always
    try {
      const auto maintenant = Horloge::now();
      if (!derniere_piece) derniere_piece = maintenant;
      if (!flux.lire(morceau)) return false;
      if (flux.texte().size() != longueur) {
        longueur = flux.texte().size();
        derniere_piece = maintenant;
      } else if (!flux.json_entier() && delai.count() > 0 && maintenant - *derniere_piece >= delai) {
        silence = true;
        return false;
      }
      return true;
    } catch (const std::exception& e) {
      panne = e.what();  // never through curl's C frames
      return false;
    }
  };
  const net::Reponse r = net::envoyer(requete);
  if (flux.json_entier()) return _lire_reponse(r);
  const bool complet = flux.fini() && r.issue != net::Issue::DelaiDepasse;
  if (flux.a_contenu() && r.issue == net::Issue::TropVolumineux) {
    // Cut at the cap: what is shown must not look whole.
    const std::size_t max = requete.corps_max;
    const std::string note =
        "\n\n✂️ Réponse coupée : plus de " +
        (max % MIO == 0 ? std::to_string(max / MIO) + " Mio" : std::to_string(max) + " octets") +
        " reçus, la suite n'a pas été lue.";
    console_ligne("⚠️ Réponse IA interrompue (" + std::to_string(flux.texte().size()) +
                  " octets reçus): " + r.erreur);
    if (ecouteur) ecouteur(note);
    return {Resultat::Reponse, flux.texte() + note};
  }
  if (flux.a_contenu()) {
    if (!complet) {
      const std::string pourquoi = !panne.empty()    ? panne
                                   : r.total_depasse ? r.erreur
                                   : silence || r.issue == net::Issue::DelaiDepasse
                                       ? "plus rien reçu depuis " + std::to_string(delai.count()) + " ms"
                                   : !flux.probleme().empty()      ? flux.probleme()
                                   : r.issue != net::Issue::Statut ? r.erreur
                                                                   : std::string("flux terminé sans [DONE]");
      console_ligne("⚠️ Réponse IA interrompue (" + std::to_string(flux.texte().size()) +
                    " octets reçus): " + pourquoi);
    }
    return {Resultat::Reponse, flux.texte()};
  }
  if (complet) return {Resultat::Reponse, std::string()};  // an empty answer, ended properly
  if (silence || r.issue == net::Issue::DelaiDepasse) return {Resultat::Delai, std::nullopt};
  return {};
}

}  // namespace

std::optional<std::string> IaClient::appeler_ia(std::string_view question) const {
  return appeler_ia(question, EcouteurIa());
}

std::optional<std::string> IaClient::appeler_ia(std::string_view question, const EcouteurIa& ecouteur) const {
  return demander(question, ecouteur).texte;
}

ReponseIa IaClient::demander(std::string_view question, const EcouteurIa& ecouteur) const {
  using Horloge = std::chrono::steady_clock;
  const auto debut = Horloge::now();
  const auto depuis_debut = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Horloge::now() - debut);
  };
  ReponseIa r;
  ParametresIa p = options_.parametres ? options_.parametres()
                                       : ParametresIa{options_.api_base, options_.modele, options_.api_key};
  p.adresse = sans_barre_finale(std::move(p.adresse));
  if (p.modele.empty()) p.modele = std::string(MODELE_IA);
  r.modele = p.modele;
  if (ni_cle_ni_serveur(p, options_.adresse_mimo)) {
    r.texte = std::string(TEXTE_IA_NON_CONNECTEE);
    return r;
  }
  // Nothing is asked of a server the key would reach in clear.
  if (!p.cle.empty()) {
    if (std::string refus = net::refus_cle_en_clair(p.adresse); !refus.empty()) {
      r.texte = "🔐 Clé non envoyée : " + refus + ".";
      return r;
    }
  }
  // The first piece of a streamed answer is timed where it arrives.
  // A server's text never drives a terminal or reorders a label: controls
  // and bidi controls are written out, pieces as the whole answer.
  const EcouteurIa chronometre = [&](std::string_view morceau) {
    if (!r.premier_morceau) r.premier_morceau = depuis_debut();
    if (ecouteur) ecouteur(text::pour_affichage(morceau));
  };
  try {
    const bool progressive = settings_.reponse_progressive();
    auto delai = options_.premier_delai;
    const auto fin = std::chrono::steady_clock::now() + options_.delai_total;
    for (int tentative = 0; tentative < 2; ++tentative) {
      const auto reste =
          std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now());
      if (!progressive && reste.count() <= 0) break;
      net::Requete requete;
      requete.methode = "POST";
      requete.url = p.adresse + "/chat/completions";
      requete.entetes = entetes_ia(p.cle);
      requete.corps =
          corps_requete(question, temperature(settings_.ia_creativite()), progressive, p.modele,
                        jetons_pour_longueur(settings_.lire(reglage<std::string_view>("reponse_longueur"))));
      requete.delai_connexion = delai;
      requete.delai_donnees = delai;
      requete.corps_max = options_.corps_max;
      requete.delai_total = progressive ? options_.delai_total_flux : reste;
      const auto essai =
          progressive ? _tentative_en_flux(requete, chronometre) : _lire_reponse(net::envoyer(requete));
      if (essai.resultat == Resultat::Reponse) {
        if (essai.contenu) r.texte = text::pour_affichage(*essai.contenu);
        r.du_modele = true;
        r.total = depuis_debut();
        if (!r.premier_morceau) r.premier_morceau = r.total;  // answered whole
        return r;
      }
      // Only a time-out earns the second attempt a longer wait.
      if (essai.resultat == Resultat::Delai) delai = options_.second_delai;
    }
  } catch (const std::exception&) {
    // Falls through to the fixed text: the caller must never see a failure.
  }
  r.texte = std::string(TEXTE_IA_INJOIGNABLE);
  r.premier_morceau.reset();
  r.total = depuis_debut();
  return r;
}

}  // namespace nerio
