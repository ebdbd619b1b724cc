#include "engine/ia_client.h"

#include <exception>
#include <nlohmann/json.hpp>

#include "core/json_file.h"
#include "core/text.h"
#include "net/http.h"
#include "platform/environment.h"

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

std::string api_base_depuis_env() {
  std::string base;
  if (auto v = platform::lire_env("MIMO_API_BASE")) base = text::sans_blancs(*v);
  if (base.empty()) base = std::string(API_BASE_PAR_DEFAUT);
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

IaClient::IaClient(Options options, const Settings& settings)
    : options_(std::move(options)), settings_(settings) {
  while (!options_.api_base.empty() && options_.api_base.back() == '/') options_.api_base.pop_back();
}

std::string IaClient::corps_requete(std::string_view question, double temperature) {
  using nlohmann::ordered_json;
  ordered_json systeme;
  systeme["role"] = "system";
  systeme["content"] = std::string(PROMPT_SYSTEME);
  ordered_json utilisateur;
  utilisateur["role"] = "user";
  utilisateur["content"] = std::string(question);
  ordered_json corps;
  corps["model"] = std::string(MODELE_IA);
  corps["messages"] = ordered_json::array({std::move(systeme), std::move(utilisateur)});
  corps["max_tokens"] = 500;
  corps["temperature"] = temperature;
  // Invalid UTF-8 in the question becomes U+FFFD rather than an exception.
  return corps.dump(-1, ' ', true, ordered_json::error_handler_t::replace);
}

namespace {

enum class _Resultat { Reponse, Delai, Echec };

struct _Tentative {
  _Resultat resultat = _Resultat::Echec;
  std::optional<std::string> contenu;
};

_Tentative _lire_reponse(const net::Reponse& r) {
  if (r.issue == net::Issue::DelaiDepasse) return {_Resultat::Delai, std::nullopt};
  if (r.issue != net::Issue::Statut || r.statut != 200) return {};
  const auto json = analyser_json<nlohmann::json>(r.corps);
  if (json.is_discarded() || !json.is_object()) return {};
  const auto choix = json.find("choices");
  if (choix == json.end() || !choix->is_array() || choix->empty()) return {};
  const auto& premier = choix->front();
  if (!premier.is_object()) return {};
  const auto message = premier.find("message");
  if (message == premier.end() || !message->is_object()) return {};
  const auto contenu = message->find("content");
  if (contenu == message->end()) return {};
  if (contenu->is_null()) return {_Resultat::Reponse, std::nullopt};
  if (!contenu->is_string()) return {};
  return {_Resultat::Reponse, contenu->get<std::string>()};
}

}  // namespace

std::optional<std::string> IaClient::appeler_ia(std::string_view question) const {
  if (options_.api_key.empty()) return std::string(TEXTE_IA_NON_CONNECTEE);
  try {
    auto delai = options_.premier_delai;
    for (int tentative = 0; tentative < 2; ++tentative) {
      net::Requete requete;
      requete.methode = "POST";
      requete.url = options_.api_base + "/chat/completions";
      requete.entetes = {{"Authorization", "Bearer " + options_.api_key},
                         {"Content-Type", "application/json"}};
      requete.corps = corps_requete(question, settings_.reel("ia_creativite", 0.7));
      requete.delai_connexion = delai;
      requete.delai_donnees = delai;
      requete.corps_max = options_.corps_max;
      const auto essai = _lire_reponse(net::envoyer(requete));
      if (essai.resultat == _Resultat::Reponse) return essai.contenu;
      // Only a time-out earns the second attempt a longer wait.
      if (essai.resultat == _Resultat::Delai) delai = options_.second_delai;
    }
  } catch (const std::exception&) {
    // Falls through to the fixed text: the caller must never see a failure.
  }
  return std::string(TEXTE_IA_INJOIGNABLE);
}

}  // namespace nerio
