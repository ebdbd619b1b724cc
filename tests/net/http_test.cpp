#include "net/http.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "net/url.h"
#include "peers/chat_peer.h"

namespace nerio::net {

void PrintTo(Issue issue, std::ostream* os) {
  *os << (issue == Issue::Statut           ? "Statut"
          : issue == Issue::DelaiDepasse   ? "DelaiDepasse"
          : issue == Issue::TropVolumineux ? "TropVolumineux"
                                           : "Echec");
}

namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::Pair;

// A small HTTP server with the routes these tests need; it keeps the last
// request it saw.
class ServeurEssai {
 public:
  ServeurEssai() {
    serveur_.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      garder(req);
      res.status = 201;
      res.set_header("X-Pair", "Oui");
      res.set_content("reçu:" + req.body, "text/plain");
    });
    serveur_.Get("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      garder(req);
      res.set_content(req.get_param_value("n"), "text/plain");
    });
    serveur_.Get(R"(/statut/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      if (res.status == 302) res.set_header("Location", "/echo");
      res.set_content("statut " + std::string(req.matches[1]), "text/plain");
    });
    // Silent for the given number of milliseconds, then answers.
    serveur_.Get(R"(/lent/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      dormir(std::chrono::milliseconds(std::stoi(req.matches[1])));
      res.set_content("enfin", "text/plain");
    });
    // Five pieces 60 ms apart: slow overall, never silent for long.
    serveur_.Get("/goutte", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        for (int i = 0; i < 5; ++i) {
          dormir(60ms);
          const std::string morceau = std::to_string(i);
          sink.write(morceau.data(), morceau.size());
        }
        sink.done();
        return true;
      });
    });
    port_ = peers::lier_serveur(serveur_);
    fil_ = std::thread([this] {
      serveur_.listen_after_bind();
      termine_ = true;
    });
  }
  ~ServeurEssai() {
    arret_ = true;
    while (!serveur_.is_running() && !termine_) std::this_thread::sleep_for(1ms);
    if (!termine_) serveur_.stop();
    fil_.join();
  }

  std::string url(const std::string& chemin) const {
    return "http://127.0.0.1:" + std::to_string(port_) + chemin;
  }
  httplib::Request derniere() const {
    std::lock_guard lock(mutex_);
    return derniere_;
  }
  int vues() const { return vues_; }

 private:
  void garder(const httplib::Request& req) {
    std::lock_guard lock(mutex_);
    derniere_ = req;
    ++vues_;
  }
  void dormir(std::chrono::milliseconds d) {
    const auto fin = std::chrono::steady_clock::now() + d;
    while (!arret_ && std::chrono::steady_clock::now() < fin) std::this_thread::sleep_for(2ms);
  }

  httplib::Server serveur_;
  int port_ = 0;
  std::thread fil_;
  std::atomic<bool> arret_{false}, termine_{false};
  std::atomic<int> vues_{0};
  mutable std::mutex mutex_;
  httplib::Request derniere_;
};

Requete get(std::string url, std::chrono::milliseconds delai = 2000ms) {
  Requete r;
  r.url = std::move(url);
  r.delai_connexion = delai;
  r.delai_donnees = delai;
  return r;
}

TEST(Http, post_envoie_entetes_corps_et_user_agent_et_rend_statut_corps_entetes) {
  ServeurEssai serveur;
  Requete r = get(serveur.url("/echo"));
  r.methode = "POST";
  r.entetes = {{"X-Essai", "valeur é"}, {"Content-Type", "application/json"}};
  r.corps = R"({"a":"caf\u00e9"})";

  const Reponse rep = envoyer(r);

  ASSERT_EQ(rep.issue, Issue::Statut) << rep.erreur;
  EXPECT_EQ(rep.statut, 201);
  EXPECT_EQ(rep.corps, std::string("reçu:") + r.corps);
  EXPECT_THAT(rep.entetes, Contains(Pair("x-pair", "Oui")));
  EXPECT_THAT(rep.entetes, Contains(Pair("content-type", "text/plain")));
  const auto vue = serveur.derniere();
  EXPECT_EQ(vue.method, "POST");
  EXPECT_EQ(vue.body, r.corps);
  EXPECT_EQ(vue.get_header_value("X-Essai"), "valeur é");
  EXPECT_EQ(vue.get_header_value("Content-Type"), "application/json");
  EXPECT_EQ(vue.get_header_value("User-Agent"), std::string("Neria/") + NERIA_VERSION);
  EXPECT_EQ(user_agent(), std::string("Neria/") + NERIA_VERSION);
  EXPECT_FALSE(vue.has_header("Expect"));
}

TEST(Http, get_porte_le_user_agent_et_la_requete) {
  ServeurEssai serveur;
  const Reponse rep = envoyer(get(serveur.url("/echo?n=" + encoder_pourcent("un café"))));
  ASSERT_EQ(rep.issue, Issue::Statut) << rep.erreur;
  EXPECT_EQ(rep.corps, "un café");
  EXPECT_EQ(serveur.derniere().get_header_value("User-Agent"), user_agent());
}

TEST(Http, tout_statut_revient_tel_quel_sans_suivre_de_redirection) {
  ServeurEssai serveur;
  for (int statut : {200, 302, 401, 404, 500, 503}) {
    const Reponse rep = envoyer(get(serveur.url("/statut/" + std::to_string(statut))));
    ASSERT_EQ(rep.issue, Issue::Statut) << statut << " " << rep.erreur;
    EXPECT_EQ(rep.statut, statut);
    EXPECT_EQ(rep.corps, "statut " + std::to_string(statut));
  }
  EXPECT_EQ(serveur.vues(), 0) << "the 302 was followed";
}

TEST(Http, chaque_panne_a_son_genre) {
  ServeurEssai serveur;
  peers::PortFerme ferme;
  peers::EcouteurTcp coupe;
  coupe.par_defaut(peers::EcouteurTcp::Action::couper());
  peers::PortSature sature;

  struct Cas {
    const char* nom;
    Requete requete;
    Issue attendue;
  };
  Requete put = get(serveur.url("/echo"));
  put.methode = "PUT";
  Requete connexion_lente = get(sature.adresse(), 150ms);
  connexion_lente.delai_donnees = 5000ms;
  const Cas cas[] = {
      // 400 ms of silence against a 100 ms limit: curl's own check, in whole
      // seconds, would have let the answer through.
      {"silence", get(serveur.url("/lent/400"), 100ms), Issue::DelaiDepasse},
      {"connexion sans réponse", connexion_lente, Issue::DelaiDepasse},
      {"refus", get(ferme.adresse("/")), Issue::Echec},
      {"connexion coupée", get(coupe.adresse("/")), Issue::Echec},
      // Only the web: a readable local file must not come back as an answer.
      {"autre protocole", get(std::string("file://") + __FILE__), Issue::Echec},
      {"méthode inconnue", put, Issue::Echec},
      {"adresse invalide", get("http://[::1"), Issue::Echec},
  };
  for (const auto& c : cas) {
    const Reponse rep = envoyer(c.requete);
    EXPECT_EQ(rep.issue, c.attendue) << c.nom << ": " << rep.erreur;
    EXPECT_FALSE(rep.erreur.empty()) << c.nom;
  }
  EXPECT_EQ(serveur.vues(), 0);
}

TEST(Http, une_reponse_lente_mais_continue_n_est_pas_un_delai) {
  ServeurEssai serveur;
  // 300 ms in all, never more than 60 ms without a byte.
  const Reponse rep = envoyer(get(serveur.url("/goutte"), 150ms));
  ASSERT_EQ(rep.issue, Issue::Statut) << rep.erreur;
  EXPECT_EQ(rep.corps, "01234");
}

TEST(Http, le_delai_de_donnees_ne_borne_pas_l_attente_de_connexion_ni_l_inverse) {
  ServeurEssai serveur;
  Requete r = get(serveur.url("/lent/250"));
  r.delai_connexion = 50ms;  // the connection is quick; the answer is not
  r.delai_donnees = 1000ms;
  const Reponse rep = envoyer(r);
  ASSERT_EQ(rep.issue, Issue::Statut) << rep.erreur;
  EXPECT_EQ(rep.corps, "enfin");
}

TEST(Http, un_saut_de_ligne_dans_un_entete_est_refuse_sans_rien_envoyer) {
  ServeurEssai serveur;
  for (const auto& [nom, valeur] : std::vector<std::pair<std::string, std::string>>{
           {"X-Essai", "a\r\nX-Injecte: 1"}, {"X-Essai\nX-Injecte", "1"}, {"", "vide"}}) {
    Requete r = get(serveur.url("/echo?n=1"));
    r.entetes = {{nom, valeur}};
    EXPECT_EQ(envoyer(r).issue, Issue::Echec);
  }
  EXPECT_EQ(serveur.vues(), 0);
}

// Against a peer that sends more than the client keeps: the transfer stops
// soon after the bound (what the sockets had already buffered aside), the
// kept body never passes it, and a body of exactly the bound still arrives.
TEST(Http, un_corps_au_dela_de_sa_borne_arrete_le_transfert) {
  constexpr std::size_t BORNE = 1 << 20;
  constexpr std::uint64_t MO = 1 << 20;
  struct Cas {
    const char* nom;
    peers::CorpsGeant corps;
    Issue attendue;
  };
  const Cas cas[] = {
      {"par morceaux, sans fin", {"", "x", "", peers::CorpsGeant::SANS_FIN}, Issue::TropVolumineux},
      {"par morceaux, 256 Mo", {"", "x", "", 256 * MO}, Issue::TropVolumineux},
      {"longueur annoncée de 1 Go", {"", "x", "", 1024 * MO, true}, Issue::TropVolumineux},
      {"un octet de trop", {"", "x", "", BORNE + 1}, Issue::TropVolumineux},
      {"un octet de trop, annoncé", {"", "x", "", BORNE + 1, true}, Issue::TropVolumineux},
      {"exactement la borne", {"", "x", "", BORNE}, Issue::Statut},
      {"exactement la borne, annoncée", {"", "x", "", BORNE, true}, Issue::Statut},
  };
  peers::ChatPeer peer;
  for (const auto& c : cas) {
    peer.ajouter(peers::Comportement::corps_geant(c.corps));
    const std::uint64_t avant = peer.envoi_geant().octets;
    Requete r = get(peer.base() + "/chat/completions");
    r.methode = "POST";
    r.corps_max = BORNE;
    const Reponse rep = envoyer(r);
    EXPECT_EQ(rep.issue, c.attendue) << c.nom << ": " << rep.erreur;
    if (c.attendue == Issue::Statut) {
      EXPECT_EQ(rep.corps, std::string(BORNE, 'x')) << c.nom;
      continue;
    }
    EXPECT_THAT(rep.erreur, ::testing::HasSubstr("trop volumineuse")) << c.nom;
    EXPECT_TRUE(rep.corps.empty()) << c.nom;
    // Loopback buffers hold a few megabytes at most; the sender must not get far past them.
    const std::uint64_t envoyes = peer.envoi_geant().octets - avant;
    EXPECT_LT(envoyes, 48 * MO) << c.nom;
  }
}

TEST(Http, des_en_tetes_sans_fin_sont_refuses) {
  peers::EcouteurTcp ecouteur;
  std::string reponse = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n";
  const std::string ligne = "X-Remplissage: " + std::string(200, 'h') + "\r\n";
  while (reponse.size() < 2 * ENTETES_MAX) reponse += ligne;
  reponse += "\r\nok";
  ecouteur.par_defaut(peers::EcouteurTcp::Action::retenir(0ms, reponse));
  const Reponse rep = envoyer(get(ecouteur.adresse("/")));
  EXPECT_EQ(rep.issue, Issue::TropVolumineux) << rep.erreur;
  EXPECT_THAT(rep.erreur, ::testing::HasSubstr("en-têtes"));
}

TEST(Http, beaucoup_de_fils_a_la_fois) {
  ServeurEssai serveur;
  constexpr int FILS = 16, PAR_FIL = 20;
  std::atomic<int> bonnes{0};
  std::vector<std::thread> fils;
  for (int f = 0; f < FILS; ++f) {
    fils.emplace_back([&, f] {
      for (int i = 0; i < PAR_FIL; ++i) {
        const std::string id = std::to_string(f) + "-" + std::to_string(i);
        const Reponse rep = envoyer(get(serveur.url("/echo?n=" + id)));
        if (rep.issue == Issue::Statut && rep.statut == 200 && rep.corps == id) ++bonnes;
      }
    });
  }
  for (auto& t : fils) t.join();
  EXPECT_EQ(bonnes, FILS * PAR_FIL);
  EXPECT_EQ(serveur.vues(), FILS * PAR_FIL);
}

TEST(Url, encodage_pourcent) {
  const std::pair<std::string, std::string> cas[] = {
      {"", ""},
      {"abcXYZ019-._~", "abcXYZ019-._~"},
      {"un café", "un%20caf%C3%A9"},
      {"a+b=c&d/e?f#g:h@i", "a%2Bb%3Dc%26d%2Fe%3Ff%23g%3Ah%40i"},
      {"!*'();$,[]%", "%21%2A%27%28%29%3B%24%2C%5B%5D%25"},
      {"😀", "%F0%9F%98%80"},
      {std::string("\0\x7f\xff", 3), "%00%7F%FF"},
      {"ligne\r\n", "ligne%0D%0A"},
  };
  for (const auto& [entree, attendu] : cas) EXPECT_EQ(encoder_pourcent(entree), attendu) << entree;
}

TEST(Url, requete_garde_l_ordre_et_encode_noms_et_valeurs) {
  EXPECT_EQ(requete_url({}), "");
  EXPECT_EQ(requete_url({{"q", "x y"}}), "q=x%20y");
  EXPECT_EQ(requete_url({{"q", "café language:c++"}, {"sort", "stars"}, {"per page", ""}}),
            "q=caf%C3%A9%20language%3Ac%2B%2B&sort=stars&per%20page=");
}

}  // namespace
}  // namespace nerio::net
