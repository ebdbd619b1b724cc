#include "services/code_search.h"

#include <cmath>
#include <exception>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/console.h"
#include "core/json_file.h"
#include "core/text.h"
#include "net/http.h"
#include "net/url.h"
#include "platform/environment.h"

namespace nerio {

bool operator==(const ResultatCode& a, const ResultatCode& b) {
  return a.titre == b.titre && a.description == b.description && a.repo == b.repo && a.url == b.url &&
         a.stars == b.stars && a.langage == b.langage;
}

namespace {

constexpr std::string_view PREFIXE_ERREUR = "❌ Erreur GitHub: ";

std::string _sans_barre_finale(std::string base) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

// Why one answer could not be read; empty when it was.
struct Lecture {
  std::vector<ResultatCode> resultats;
  std::string erreur;
};

// A member that must be there as text; std::nullopt otherwise.
std::optional<std::string> _texte_requis(const nlohmann::json& element, const char* nom) {
  const auto it = element.find(nom);
  if (it == element.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Optional text members: anything that is not text counts as missing.
std::string _texte_ou(const nlohmann::json& element, const char* nom, std::string_view defaut) {
  const auto it = element.find(nom);
  if (it == element.end() || !it->is_string()) return std::string(defaut);
  return it->get<std::string>();
}

std::int64_t _etoiles(const nlohmann::json& element) {
  const auto it = element.find("stargazers_count");
  if (it == element.end()) return 0;
  constexpr auto MAX = std::numeric_limits<std::int64_t>::max();
  if (it->is_number_unsigned()) {
    const auto n = it->get<std::uint64_t>();
    return n > static_cast<std::uint64_t>(MAX) ? MAX : static_cast<std::int64_t>(n);
  }
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_number_float()) {
    // A count sent as 12.0 is still a count; keep the cast within range.
    const double d = it->get<double>();
    if (!std::isfinite(d)) return 0;
    if (d >= 9.2e18) return MAX;
    if (d <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
  }
  return 0;
}

Lecture _lire_resultats(const std::string& corps, std::size_t max_resultats) {
  const auto json = analyser_json<nlohmann::json>(corps);
  if (json.is_discarded()) return {{}, "réponse illisible (pas du JSON)"};
  if (!json.is_object()) return {{}, "réponse inattendue (pas un objet JSON)"};
  Lecture lecture;
  const auto items = json.find("items");
  if (items == json.end()) return lecture;
  if (!items->is_array()) return {{}, "réponse inattendue (items n'est pas une liste)"};
  // Only the elements kept are read: a bad one further down does not matter.
  for (std::size_t i = 0; i < items->size() && i < max_resultats; ++i) {
    const auto& element = (*items)[i];
    const std::string rang = "l'élément " + std::to_string(i + 1);
    if (!element.is_object()) return {{}, "réponse inattendue (" + rang + " n'est pas un objet)"};
    ResultatCode r;
    const auto titre = _texte_requis(element, "name");
    const auto repo = _texte_requis(element, "full_name");
    const auto url = _texte_requis(element, "html_url");
    if (!titre) return {{}, "réponse incomplète (" + rang + " n'a pas de name)"};
    if (!repo) return {{}, "réponse incomplète (" + rang + " n'a pas de full_name)"};
    if (!url) return {{}, "réponse incomplète (" + rang + " n'a pas de html_url)"};
    r.titre = *titre;
    r.repo = *repo;
    r.url = *url;
    r.description = _texte_ou(element, "description", TEXTE_PAS_DE_DESCRIPTION);
    r.langage = _texte_ou(element, "language", TEXTE_LANGAGE_INCONNU);
    r.stars = _etoiles(element);
    lecture.resultats.push_back(std::move(r));
  }
  return lecture;
}

std::vector<ResultatCode> _chercher(const std::string& terme, int max_resultats,
                                    const OptionsGithub& options) {
  if (max_resultats <= 0) return {};
  net::Requete requete;
  requete.methode = "GET";
  // Every parameter is percent-encoded, so the term stays the value of q
  // whatever it holds ('&', '#', '+', blanks, non-ASCII).
  requete.url =
      _sans_barre_finale(options.api_base) + "/search/repositories?" +
      net::requete_url(
          {{"q", terme}, {"sort", "stars"}, {"order", "desc"}, {"per_page", std::to_string(max_resultats)}});
  // The client always sends its own User-Agent, which the service requires.
  requete.entetes = {{"Accept", "application/vnd.github.v3+json"}};
  requete.delai_connexion = options.delai_connexion;
  requete.delai_donnees = options.delai_donnees;
  requete.delai_total = options.delai_total;
  requete.corps_max = options.corps_max;

  const net::Reponse reponse = net::envoyer(requete);
  if (reponse.issue != net::Issue::Statut) {
    console_ligne(std::string(PREFIXE_ERREUR) + reponse.erreur);
    return {};
  }
  if (reponse.statut != 200) {
    console_ligne(std::string(PREFIXE_ERREUR) + std::to_string(reponse.statut));
    return {};
  }
  auto lecture = _lire_resultats(reponse.corps, static_cast<std::size_t>(max_resultats));
  if (!lecture.erreur.empty()) {
    console_ligne(std::string(PREFIXE_ERREUR) + lecture.erreur);
    return {};
  }
  return std::move(lecture.resultats);
}

}  // namespace

std::vector<ResultatCode> resultats_depuis_reponse(const std::string& corps, std::size_t max_resultats) {
  return _lire_resultats(corps, max_resultats).resultats;
}

OptionsGithub OptionsGithub::depuis_env() {
  OptionsGithub o;
  if (auto v = platform::lire_env("GITHUB_API_URL")) {
    std::string base = _sans_barre_finale(text::sans_blancs(*v));
    if (!base.empty()) o.api_base = std::move(base);
  }
  return o;
}

std::vector<ResultatCode> chercher_code_github(const std::string& terme, int max_resultats,
                                               const OptionsGithub& options) {
  try {
    return _chercher(terme, max_resultats, options);
  } catch (const std::exception& ex) {
    console_ligne(std::string(PREFIXE_ERREUR) + ex.what());
  } catch (...) {
    console_ligne(std::string(PREFIXE_ERREUR) + "erreur inconnue");
  }
  return {};
}

std::vector<std::string> verifier_securite(const ResultatCode& repos) {
  std::vector<std::string> alertes;
  if (repos.langage == "Shell" || repos.langage == "Batch") alertes.emplace_back(ALERTE_SHELL_BATCH);
  const std::string description = text::minuscules(repos.description);
  for (const auto mot : MOTS_SUSPECTS) {
    if (description.find(mot) != std::string::npos)
      alertes.push_back("⚠️ Mot suspect dans la description: '" + std::string(mot) + "'");
  }
  return alertes;
}

std::string chercher_et_verifier(const std::string& terme, const OptionsGithub& options) {
  try {
    console_ligne("🔍 Recherche de '" + terme + "' sur GitHub...");
    const auto resultats = chercher_code_github(terme, 5, options);
    if (resultats.empty()) return std::string(TEXTE_AUCUN_RESULTAT);

    std::string rapport =
        "🔍 **" + std::to_string(resultats.size()) + " repositories trouvés pour '" + terme + "' :**\n\n";
    int numero = 0;
    for (const auto& r : resultats) {
      rapport += "**" + std::to_string(++numero) + ". " + r.titre + "** ⭐ " + std::to_string(r.stars) + "\n";
      rapport += "   📝 " + text::couper(r.description, 100) + "\n";
      rapport += "   🔗 " + r.url + "\n";
      rapport += "   💻 Langage: " + r.langage + "\n";
      if (options.remarques_securite) {
        const auto alertes = verifier_securite(r);
        if (alertes.empty()) rapport += "   ✅ Pas de problème détecté\n";
        for (const auto& a : alertes) rapport += "   " + a + "\n";
      }
      rapport += "\n";
    }
    return rapport;
  } catch (const std::exception&) {
    // Only memory can run out here; the page still gets a text.
    return std::string(TEXTE_AUCUN_RESULTAT);
  }
}

}  // namespace nerio
