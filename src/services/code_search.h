#pragma once
// Repository search on GitHub's public REST API (no authentication), and a
// short French report of the best-starred matches with simple safety alerts
// drawn from each repository's language and description. Nothing is stored.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/delais.h"

namespace nerio {

// One repository found: one element of the service's `items` array.
struct ResultatCode {
  std::string titre;        // name
  std::string description;  // "Pas de description" when absent or null
  std::string repo;         // full_name, owner/name; not shown in the report
  std::string url;          // html_url, the repository's web page
  std::int64_t stars = 0;   // stargazers_count, 0 when absent or null
  std::string langage;      // language, "N/A" when absent or null
};

bool operator==(const ResultatCode& a, const ResultatCode& b);

inline constexpr std::string_view GITHUB_API_PAR_DEFAUT = "https://api.github.com";
// Five repositories take a few tens of kilobytes; a longer answer is refused.
inline constexpr std::size_t CORPS_MAX_GITHUB = std::size_t{4} << 20;
inline constexpr std::string_view TEXTE_PAS_DE_DESCRIPTION = "Pas de description";
inline constexpr std::string_view TEXTE_LANGAGE_INCONNU = "N/A";
inline constexpr std::string_view TEXTE_AUCUN_RESULTAT = "❌ Aucun résultat trouvé sur GitHub.";
inline constexpr std::string_view ALERTE_SHELL_BATCH = "⚠️ Contient du code Shell/Batch - vérifier";
// Tested in this order against the lower-cased description.
inline constexpr std::array<std::string_view, 5> MOTS_SUSPECTS = {"hack", "exploit", "malware", "virus",
                                                                  "trojan"};

// Where the search goes and how long it may wait. The defaults are the real
// service; tests shorten the waits and point api_base at a local peer.
struct OptionsGithub {
  std::string api_base = std::string(GITHUB_API_PAR_DEFAUT);  // "/search/repositories" is added to it
  std::chrono::milliseconds delai_connexion{10000};
  std::chrono::milliseconds delai_donnees{10000};  // longest wait for data
  std::chrono::milliseconds delai_total = net::DELAI_TOTAL_GITHUB;
  std::size_t corps_max = CORPS_MAX_GITHUB;  // a longer answer fails the search
  bool remarques_securite = true;  // the report's safety remarks, one set per repository

  // GITHUB_API_URL from the environment (trimmed, trailing '/' removed) when
  // it is set and not blank, else the public API; default waits.
  static OptionsGithub depuis_env();
};

// At most max_resultats repositories in the service's order (most stars
// first); an empty list on any failure, which goes to the console only.
// Blocks for one HTTP request; never throws.
std::vector<ResultatCode> chercher_code_github(const std::string& terme, int max_resultats = 5,
                                               const OptionsGithub& options = OptionsGithub::depuis_env());

// The repositories of one search answer's body, at most max_resultats; empty
// when the body is not one.
std::vector<ResultatCode> resultats_depuis_reponse(const std::string& corps, std::size_t max_resultats);

// The Shell/Batch alert first when it applies, then one alert per suspect
// word found, in the order of MOTS_SUSPECTS.
std::vector<std::string> verifier_securite(const ResultatCode& repos);

// Searches for at most 5 repositories and returns the report, or
// TEXTE_AUCUN_RESULTAT when nothing came back (a failed search included).
// Blocks for one HTTP request; never throws.
std::string chercher_et_verifier(const std::string& terme,
                                 const OptionsGithub& options = OptionsGithub::depuis_env());

}  // namespace nerio
