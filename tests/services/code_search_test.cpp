#include "services/code_search.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <thread>

#include "core/console.h"
#include "peers/github_peer.h"
#include "platform/environment.h"
#include "testkit/env.h"

namespace nerio {

// Readable failure messages for lists of results (found by argument lookup).
void PrintTo(const ResultatCode& r, std::ostream* os) {
  *os << "{" << r.titre << ", " << r.description << ", " << r.repo << ", " << r.url << ", " << r.stars << ", "
      << r.langage << "}";
}

namespace {

using namespace std::chrono_literals;
using nlohmann::ordered_json;
using peers::ComportementGithub;
using peers::Depot;
using peers::GithubPeer;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing::StartsWith;
using Parametres = std::vector<std::pair<std::string, std::string>>;

// The fixed texts, spelt out by code point so a wrong sign in the code shows.
const std::string AUCUN_RESULTAT = "\u274C Aucun r\u00E9sultat trouv\u00E9 sur GitHub.";
const std::string ERREUR = "\u274C Erreur GitHub: ";
const std::string ALERTE_SHELL = "\u26A0\uFE0F Contient du code Shell/Batch - v\u00E9rifier";
std::string alerte_mot(const std::string& mot) {
  return "\u26A0\uFE0F Mot suspect dans la description: '" + mot + "'";
}
std::string ligne_recherche(const std::string& terme) {
  return "\U0001F50D Recherche de '" + terme + "' sur GitHub...";
}

ResultatCode resultat(const Depot& d) {
  return {d.name,        d.description.value_or("Pas de description"),
          d.full_name(), d.html_url(),
          d.stars,       d.language.value_or("N/A")};
}

class CodeSearchTest : public ::testing::Test {
 protected:
  void SetUp() override { console_vers(&console_); }
  void TearDown() override { console_vers(&std::cout); }

  OptionsGithub options(std::chrono::milliseconds delai = 3000ms) const {
    OptionsGithub o;
    o.api_base = peer.base();
    o.delai_connexion = delai;
    o.delai_donnees = delai;
    return o;
  }

  // The console lines written since the last call.
  std::vector<std::string> lignes_console() {
    std::vector<std::string> lignes;
    std::istringstream flux(console_.str());
    for (std::string l; std::getline(flux, l);) lignes.push_back(l);
    console_.str("");
    return lignes;
  }

  std::ostringstream console_;
  GithubPeer peer{{
      {"json", "nlohmann", "JSON for Modern C++", "C++", 40000},
      {"simdjson", "simdjson", "Parsing gigabytes of JSON per second", "C++", 18000},
      {"gitignore", "github", "A collection of useful .gitignore templates", std::nullopt, 158000},
      {"jq", "jqlang", "Command-line JSON processor", "C", 29000},
      {"json-server", "typicode", std::nullopt, "JavaScript", 71000},
      {"json-tricks", "mverleg", "Extra JSON types for Python", "Python", 150},
      {"serde-json", "serde-rs", "Strongly typed JSON library for Rust", "Rust", 4700},
  }};
};

TEST_F(CodeSearchTest, requete_get_avec_ses_quatre_parametres_et_ses_en_tetes) {
  auto o = options();
  o.api_base += "/";  // a trailing slash must not double up
  chercher_code_github("json parser", 3, o);
  const auto recues = peer.requetes();
  ASSERT_EQ(recues.size(), 1u);
  EXPECT_EQ(recues[0].methode, "GET");
  EXPECT_EQ(recues[0].chemin, "/search/repositories");
  EXPECT_EQ(recues[0].requete, "q=json%20parser&sort=stars&order=desc&per_page=3");
  EXPECT_EQ(recues[0].entete("Accept"), "application/vnd.github.v3+json");
  // The service turns away calls without one.
  ASSERT_TRUE(recues[0].entete("User-Agent").has_value());
  EXPECT_FALSE(recues[0].entete("User-Agent")->empty());
  EXPECT_FALSE(recues[0].entete("Authorization").has_value());
}

TEST_F(CodeSearchTest, le_terme_arrive_entier_comme_valeur_de_q) {
  const std::string termes[] = {
      "a&b=c",   "c++ #tag",   "tic tac+toe", "caf\u00E9 \u2615 \u00FC", "100%", "q=1&per_page=100",
      "a/b?c;d", "  blancs  ", "%41%2B",
  };
  for (const auto& terme : termes) {
    const std::size_t avant = peer.nombre_requetes();
    chercher_code_github(terme, 5, options());
    const auto recues = peer.requetes();
    ASSERT_EQ(recues.size(), avant + 1) << terme;
    EXPECT_EQ(recues.back().parametres,
              (Parametres{{"q", terme}, {"sort", "stars"}, {"order", "desc"}, {"per_page", "5"}}))
        << terme << " -> " << recues.back().requete;
  }
}

TEST_F(CodeSearchTest, les_plus_etoiles_d_abord_au_plus_le_maximum) {
  // The peer sorts as asked; the client keeps the service's order.
  const auto cinq = chercher_code_github("json", 5, options());
  EXPECT_THAT(
      cinq, ElementsAre(
                resultat({"json-server", "typicode", std::nullopt, "JavaScript", 71000}),
                resultat({"json", "nlohmann", "JSON for Modern C++", "C++", 40000}),
                resultat({"jq", "jqlang", "Command-line JSON processor", "C", 29000}),
                resultat({"simdjson", "simdjson", "Parsing gigabytes of JSON per second", "C++", 18000}),
                resultat({"serde-json", "serde-rs", "Strongly typed JSON library for Rust", "Rust", 4700})));
  EXPECT_EQ(cinq[0].description, "Pas de description");

  ASSERT_EQ(cinq.size(), 5u);
  EXPECT_THAT(chercher_code_github("json", 2, options()), ElementsAre(cinq[0], cinq[1]));

  const auto seul = chercher_code_github("gitignore", 5, options());
  ASSERT_EQ(seul.size(), 1u);
  EXPECT_EQ(seul[0].langage, "N/A");
  EXPECT_EQ(seul[0].repo, "github/gitignore");
  EXPECT_EQ(seul[0].url, "https://github.com/github/gitignore");
  EXPECT_THAT(lignes_console(), IsEmpty());
}

TEST_F(CodeSearchTest, membres_facultatifs_absents_ou_nuls) {
  const ordered_json complet = Depot{"outil", "ana", "Un outil", "Go", 12}.en_json();
  const auto sans = [&](const char* membre) {
    ordered_json j = complet;
    j.erase(membre);
    return j;
  };
  const auto avec = [&](const char* membre, ordered_json valeur) {
    ordered_json j = complet;
    j[membre] = std::move(valeur);
    return j;
  };
  const ResultatCode base{"outil", "Un outil", "ana/outil", "https://github.com/ana/outil", 12, "Go"};
  const auto modifie = [&](auto f) {
    ResultatCode r = base;
    f(r);
    return r;
  };
  const struct {
    const char* nom;
    ordered_json element;
    ResultatCode attendu;
  } cas[] = {
      {"complet", complet, base},
      {"description absente", sans("description"),
       modifie([](ResultatCode& r) { r.description = "Pas de description"; })},
      {"description nulle", avec("description", nullptr),
       modifie([](ResultatCode& r) { r.description = "Pas de description"; })},
      {"description vide", avec("description", ""), modifie([](ResultatCode& r) { r.description = ""; })},
      {"langage absent", sans("language"), modifie([](ResultatCode& r) { r.langage = "N/A"; })},
      {"langage nul", avec("language", nullptr), modifie([](ResultatCode& r) { r.langage = "N/A"; })},
      {"étoiles absentes", sans("stargazers_count"), modifie([](ResultatCode& r) { r.stars = 0; })},
      {"étoiles nulles", avec("stargazers_count", nullptr), modifie([](ResultatCode& r) { r.stars = 0; })},
      {"beaucoup d'étoiles", avec("stargazers_count", 123456789012),
       modifie([](ResultatCode& r) { r.stars = 123456789012; })},
      {"un minimum de membres",
       ordered_json{{"name", "n"}, {"full_name", "o/n"}, {"html_url", "https://github.com/o/n"}},
       {"n", "Pas de description", "o/n", "https://github.com/o/n", 0, "N/A"}},
  };
  for (const auto& c : cas) {
    peer.ajouter(ComportementGithub::avec_items({c.element}));
    EXPECT_THAT(chercher_code_github("outil", 5, options()), ElementsAre(c.attendu)) << c.nom;
  }
  EXPECT_THAT(lignes_console(), IsEmpty());
}

TEST_F(CodeSearchTest, toute_panne_donne_une_liste_vide_et_une_ligne_console) {
  const ordered_json bon = Depot{"bon", "ana", "ok", "C", 5}.en_json();
  const auto sans = [&](const char* membre) {
    ordered_json j = bon;
    j.erase(membre);
    return j;
  };
  const auto avec = [&](const char* membre, ordered_json valeur) {
    ordered_json j = bon;
    j[membre] = std::move(valeur);
    return j;
  };
  const std::string page_valide = R"({"total_count":1,"items":[)" + bon.dump() + "]}";
  const struct {
    const char* nom;
    ComportementGithub reponse;
    std::optional<std::string> ligne;  // exact line, or just the prefix and a reason
    std::chrono::milliseconds delai = 3000ms;
  } cas[] = {
      {"erreur du service", ComportementGithub::statut_http(500), ERREUR + "500"},
      {"débit limité", ComportementGithub::limite_debit(), ERREUR + "403"},
      {"validation", ComportementGithub::statut_http(422), ERREUR + "422"},
      {"autre succès que 200", ComportementGithub::statut_http(201, page_valide), ERREUR + "201"},
      {"redirection non suivie", ComportementGithub::statut_http(301, ""), ERREUR + "301"},
      {"page HTML", ComportementGithub::pas_json(), std::nullopt},
      {"JSON tronqué", ComportementGithub::corps_brut(page_valide.substr(0, page_valide.size() / 2)),
       std::nullopt},
      {"UTF-8 invalide", ComportementGithub::corps_brut("{\"items\":[{\"name\":\"\xC3\x28\"}]}"),
       std::nullopt},
      {"tableau", ComportementGithub::corps_brut("[1,2,3]"), std::nullopt},
      {"texte JSON", ComportementGithub::corps_brut("\"items\""), std::nullopt},
      {"items objet", ComportementGithub::corps_brut(R"({"items":{"name":"x"}})"), std::nullopt},
      {"items nul", ComportementGithub::corps_brut(R"({"total_count":0,"items":null})"), std::nullopt},
      {"items texte", ComportementGithub::corps_brut(R"({"items":"abc"})"), std::nullopt},
      // Elements converted before the bad one are discarded too.
      {"sans name", ComportementGithub::avec_items({bon, sans("name")}), std::nullopt},
      {"name nul", ComportementGithub::avec_items({bon, bon, avec("name", nullptr)}), std::nullopt},
      {"name nombre", ComportementGithub::avec_items({avec("name", 42)}), std::nullopt},
      {"sans full_name", ComportementGithub::avec_items({bon, sans("full_name")}), std::nullopt},
      {"sans html_url", ComportementGithub::avec_items({sans("html_url"), bon}), std::nullopt},
      {"élément nombre", ComportementGithub::avec_items({bon, 17}), std::nullopt},
      // A valid page that comes too late.
      {"silence", ComportementGithub::avec_items({bon}).apres(600ms), std::nullopt, 150ms},
  };
  for (const auto& c : cas) {
    peer.ajouter(c.reponse);
    EXPECT_THAT(chercher_code_github("bon", 5, options(c.delai)), IsEmpty()) << c.nom;
    const auto lignes = lignes_console();
    ASSERT_EQ(lignes.size(), 1u) << c.nom;
    if (c.ligne) {
      EXPECT_EQ(lignes[0], *c.ligne) << c.nom;
    } else {
      EXPECT_THAT(lignes[0], StartsWith(ERREUR)) << c.nom;
      EXPECT_GT(lignes[0].size(), ERREUR.size()) << c.nom << ": no reason given";
    }
  }
  EXPECT_EQ(peer.nombre_requetes(), std::size(cas)) << "no retry";
}

// A valid page longer than the search's bound fails like an unreadable one;
// one well inside it is read.
TEST_F(CodeSearchTest, reponse_au_dela_de_la_borne_liste_vide_et_raison_en_console) {
  constexpr std::uint64_t MO = 1 << 20;
  const struct {
    const char* nom;
    ComportementGithub reponse;
  } trop[] = {
      {"64 Mo par morceaux", ComportementGithub::corps_geant(64 * MO)},
      {"1 Go annoncé", ComportementGithub::corps_geant(1024 * MO, true)},
      {"sans fin", ComportementGithub::corps_geant(peers::CorpsGeant::SANS_FIN)},
  };
  for (const auto& t : trop) {
    peer.ajouter(t.reponse);
    // Sizes only: a failure must not print the giant description.
    EXPECT_EQ(chercher_code_github("geant", 5, options()).size(), 0u) << t.nom;
    const auto lignes = lignes_console();
    ASSERT_EQ(lignes.size(), 1u) << t.nom;
    EXPECT_THAT(lignes[0], StartsWith(ERREUR + "réponse trop volumineuse")) << t.nom;
  }
  EXPECT_LT(peer.envoi_geant().octets, 64 * MO);

  peer.ajouter(ComportementGithub::corps_geant(CORPS_MAX_GITHUB / 2));
  const auto lus = chercher_code_github("geant", 5, options());
  ASSERT_EQ(lus.size(), 1u);
  EXPECT_EQ(lus[0].titre, "geant");
  EXPECT_GT(lus[0].description.size(), CORPS_MAX_GITHUB / 2 - 400);
}

TEST_F(CodeSearchTest, sans_connexion_liste_vide_et_raison_du_client) {
  peers::PortSature sature;
  const std::string adresses[] = {peer.adresse_refusee(), sature.adresse("")};
  for (const auto& adresse : adresses) {
    OptionsGithub o = options(150ms);
    o.api_base = adresse;
    EXPECT_THAT(chercher_code_github("json", 5, o), IsEmpty()) << adresse;
    const auto lignes = lignes_console();
    ASSERT_EQ(lignes.size(), 1u) << adresse;
    EXPECT_THAT(lignes[0], StartsWith(ERREUR));
    EXPECT_GT(lignes[0].size(), ERREUR.size());
  }
}

TEST_F(CodeSearchTest, reponse_sans_element_liste_vide_sans_ligne_console) {
  const ComportementGithub reponses[] = {
      ComportementGithub::recherche(),  // "introuvable" matches nothing in the catalogue
      ComportementGithub::avec_items({}),
      ComportementGithub::corps_brut("{}"),
      ComportementGithub::corps_brut(R"({"total_count":0,"incomplete_results":true})"),
  };
  for (const auto& r : reponses) {
    peer.ajouter(r);
    EXPECT_THAT(chercher_code_github("introuvable", 5, options()), IsEmpty());
  }
  EXPECT_THAT(lignes_console(), IsEmpty());
}

TEST_F(CodeSearchTest, les_elements_au_dela_du_maximum_ne_sont_pas_lus) {
  std::vector<ordered_json> items;
  for (int i = 1; i <= 5; ++i)
    items.push_back(Depot{"d" + std::to_string(i), "o", "x", "C", 10 - i}.en_json(i));
  items.push_back(ordered_json{{"description", "sans nom"}});
  items.push_back(17);
  peer.ajouter(ComportementGithub::avec_items(items));
  const auto r = chercher_code_github("d", 5, options());
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].titre, "d1");
  EXPECT_EQ(r[4].titre, "d5");
  EXPECT_THAT(lignes_console(), IsEmpty());
}

TEST_F(CodeSearchTest, un_maximum_nul_ou_negatif_ne_donne_rien) {
  // A negative maximum must not turn into "all but the last ones".
  for (const int max : {0, -1, -5})
    EXPECT_THAT(chercher_code_github("json", max, options()), IsEmpty()) << max;
  EXPECT_EQ(peer.nombre_requetes(), 0u);
}

TEST(VerifierSecurite, alertes_du_langage_puis_des_mots_dans_l_ordre_de_la_liste) {
  const struct {
    const char* langage;
    const char* description;
    std::vector<std::string> attendu;
  } cas[] = {
      {"Shell", "Exploit kit", {ALERTE_SHELL, alerte_mot("exploit")}},
      {"Batch", "Scripts de d\u00E9marrage", {ALERTE_SHELL}},
      {"shell", "", {}},
      {"Batchfile", "", {}},
      {"PowerShell", "", {}},
      {"N/A", "Pas de description", {}},
      // List order, not order of appearance; substrings count.
      {"C", "antivirus and hackathon", {alerte_mot("hack"), alerte_mot("virus")}},
      {"Go", "TROJAN horse with MALWARE", {alerte_mot("malware"), alerte_mot("trojan")}},
      {"Shell",
       "trojan virus malware exploit hack",
       {ALERTE_SHELL, alerte_mot("hack"), alerte_mot("exploit"), alerte_mot("malware"), alerte_mot("virus"),
        alerte_mot("trojan")}},
      {"Rust", "hack hack HACK", {alerte_mot("hack")}},
      {"Python", "Outil \u00C9THIQUE de Hacking", {alerte_mot("hack")}},
      {"C", "ha ck, expl oit", {}},
  };
  for (const auto& c : cas) {
    ResultatCode r{"t", c.description, "o/t", "https://github.com/o/t", 1, c.langage};
    EXPECT_EQ(verifier_securite(r), c.attendu) << c.langage << " / " << c.description;
  }
}

TEST_F(CodeSearchTest, rapport_de_trois_resultats_octet_pour_octet) {
  peer.ajouter(ComportementGithub::avec_depots({
      {"dotfiles-kit", "ana", "Exploit kit", "Shell", 1500},
      {"scanner", "bob", "Antivirus pour hackathon", "Python", 320},
      {"notes", "chloe", std::nullopt, std::nullopt, 0},
  }));
  const std::string terme = " outil + test #1 ";  // shown exactly as passed in
  const std::string rapport = chercher_et_verifier(terme, options());

  const std::string attendu =
      "\U0001F50D **3 repositories trouv\u00E9s pour ' outil + test #1 ' :**\n"
      "\n"
      "**1. dotfiles-kit** \u2B50 1500\n"
      "   \U0001F4DD Exploit kit\n"
      "   \U0001F517 https://github.com/ana/dotfiles-kit\n"
      "   \U0001F4BB Langage: Shell\n"
      "   " +
      ALERTE_SHELL +
      "\n"
      "   " +
      alerte_mot("exploit") +
      "\n"
      "\n"
      "**2. scanner** \u2B50 320\n"
      "   \U0001F4DD Antivirus pour hackathon\n"
      "   \U0001F517 https://github.com/bob/scanner\n"
      "   \U0001F4BB Langage: Python\n"
      "   " +
      alerte_mot("hack") +
      "\n"
      "   " +
      alerte_mot("virus") +
      "\n"
      "\n"
      "**3. notes** \u2B50 0\n"
      "   \U0001F4DD Pas de description\n"
      "   \U0001F517 https://github.com/chloe/notes\n"
      "   \U0001F4BB Langage: N/A\n"
      "   \u2705 Pas de probl\u00E8me d\u00E9tect\u00E9\n"
      "\n";
  EXPECT_EQ(rapport, attendu);
  EXPECT_THAT(lignes_console(), ElementsAre(ligne_recherche(terme)));
  const auto recues = peer.requetes();
  ASSERT_EQ(recues.size(), 1u);
  EXPECT_EQ(recues[0].parametre("q"), terme);
  EXPECT_EQ(recues[0].parametre("per_page"), "5");
}

TEST_F(CodeSearchTest, le_rapport_coupe_la_description_a_100_caracteres_mais_la_lit_entiere) {
  std::string debut;
  for (int i = 0; i < 95; ++i) debut += "\u00E9";  // two bytes each: a byte cut would stop at 50
  debut += "abcde";
  const std::string description = debut + std::string(44, 'x') + "trojan";  // 150 code points
  peer.ajouter(ComportementGithub::avec_depots({{"long", "ana", description, "C", 7}}));
  const std::string rapport = chercher_et_verifier("long", options());
  EXPECT_NE(rapport.find("\n   \U0001F4DD " + debut + "\n"), std::string::npos) << rapport;
  EXPECT_EQ(rapport.find("abcdex"), std::string::npos) << rapport;
  EXPECT_NE(rapport.find("\n   " + alerte_mot("trojan") + "\n"), std::string::npos) << rapport;
}

TEST_F(CodeSearchTest, sans_resultat_le_texte_fixe_et_la_raison_en_console) {
  const struct {
    const char* nom;
    ComportementGithub reponse;
    std::vector<std::string> console;  // after the search line
  } cas[] = {
      {"débit limité", ComportementGithub::limite_debit(), {ERREUR + "403"}},
      {"erreur 503", ComportementGithub::statut_http(503), {ERREUR + "503"}},
      {"aucun élément", ComportementGithub::avec_items({}), {}},
  };
  for (const auto& c : cas) {
    peer.ajouter(c.reponse);
    EXPECT_EQ(chercher_et_verifier("json", options()), AUCUN_RESULTAT) << c.nom;
    std::vector<std::string> attendu{ligne_recherche("json")};
    attendu.insert(attendu.end(), c.console.begin(), c.console.end());
    EXPECT_THAT(lignes_console(), ElementsAreArray(attendu)) << c.nom;
  }
  OptionsGithub refuse = options();
  refuse.api_base = peer.adresse_refusee();
  EXPECT_EQ(chercher_et_verifier("json", refuse), AUCUN_RESULTAT);
  const auto lignes = lignes_console();
  ASSERT_EQ(lignes.size(), 2u);
  EXPECT_THAT(lignes[1], StartsWith(ERREUR));
  EXPECT_EQ(TEXTE_AUCUN_RESULTAT, AUCUN_RESULTAT);
}

TEST_F(CodeSearchTest, recherches_simultanees_independantes) {
  std::vector<Depot> catalogue;
  for (int i = 0; i < 8; ++i) catalogue.push_back({"outil-" + std::to_string(i), "ana", "d", "C", i});
  GithubPeer p(catalogue);
  p.par_defaut(ComportementGithub::recherche().apres(30ms));  // so the calls overlap
  OptionsGithub o = options();
  o.api_base = p.base();
  std::atomic<int> justes{0};
  std::vector<std::thread> fils;
  for (int i = 0; i < 8; ++i)
    fils.emplace_back([&, i] {
      const auto r = chercher_code_github("outil-" + std::to_string(i), 5, o);
      if (r.size() == 1 && r[0].titre == "outil-" + std::to_string(i) && r[0].stars == i) ++justes;
    });
  for (auto& f : fils) f.join();
  EXPECT_EQ(justes, 8);
  EXPECT_EQ(p.nombre_requetes(), 8u);
}

TEST(OptionsGithubEnv, variable_d_environnement_sinon_l_api_publique) {
  const std::pair<std::string, std::string> cas[] = {
      {"", "https://api.github.com"},
      {"  \t", "https://api.github.com"},
      {"http://127.0.0.1:8080/", "http://127.0.0.1:8080"},
      {" https://ghe.exemple.fr/api/v3// ", "https://ghe.exemple.fr/api/v3"},
  };
  for (const auto& [valeur, attendu] : cas) {
    test::VariableEnv v("GITHUB_API_URL", valeur);
    const OptionsGithub o = OptionsGithub::depuis_env();
    EXPECT_EQ(o.api_base, attendu) << valeur;
    EXPECT_EQ(o.delai_connexion, 10s);
    EXPECT_EQ(o.delai_donnees, 10s);
  }
}

TEST_F(CodeSearchTest, sans_options_la_recherche_suit_la_variable_d_environnement) {
  test::VariableEnv v("GITHUB_API_URL", peer.base());
  EXPECT_THAT(chercher_et_verifier("simdjson"),
              StartsWith("\U0001F50D **1 repositories trouv\u00E9s pour 'simdjson' :**\n\n**1. simdjson** "));
  EXPECT_EQ(chercher_code_github("jq").size(), 1u);
  const auto recues = peer.requetes();
  ASSERT_EQ(recues.size(), 2u);
  EXPECT_EQ(recues[1].parametre("per_page"), "5");
}

}  // namespace
}  // namespace nerio
