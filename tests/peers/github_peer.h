#pragma once
// A local stand-in on 127.0.0.1 for GitHub's repository search,
// GET /search/repositories. By default it searches its own catalogue the way
// the service does (q required, sort/order/per_page honoured, a User-Agent
// required, rate-limit headers on every answer); each request may instead be
// scripted: a given list of items, any status, the rate-limit refusal, a raw
// body, and silence before the answer.
//
//   GithubPeer peer({Depot{"json", "nlohmann", "JSON for Modern C++", "C++", 40000}});
//   peer.ajouter(ComportementGithub::limite_debit());  // first request: 403
//   options.api_base = peer.base();                    // "http://127.0.0.1:<port>"
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "peers/chat_peer.h"  // lier_serveur, PortFerme

namespace nerio::peers {

// One repository of the peer's catalogue.
struct Depot {
  std::string name;
  std::string owner;
  std::optional<std::string> description;  // std::nullopt: sent as null
  std::optional<std::string> language;     // std::nullopt: sent as null
  std::int64_t stars = 0;

  std::string full_name() const { return owner + "/" + name; }
  std::string html_url() const { return "https://github.com/" + full_name(); }

  // One element of `items`, with the members the service sends most often.
  nlohmann::ordered_json en_json(std::int64_t id = 1) const {
    using nlohmann::ordered_json;
    const auto texte_ou_null = [](const std::optional<std::string>& s) {
      return s ? ordered_json(*s) : ordered_json();
    };
    ordered_json proprietaire;
    proprietaire["login"] = owner;
    proprietaire["id"] = 1000 + id;
    proprietaire["html_url"] = "https://github.com/" + owner;
    proprietaire["type"] = "User";
    ordered_json j;
    j["id"] = id;
    j["node_id"] = "R_peer" + std::to_string(id);
    j["name"] = name;
    j["full_name"] = full_name();
    j["private"] = false;
    j["owner"] = std::move(proprietaire);
    j["html_url"] = html_url();
    j["description"] = texte_ou_null(description);
    j["fork"] = false;
    j["url"] = "https://api.github.com/repos/" + full_name();
    j["created_at"] = "2015-03-01T10:00:00Z";
    j["updated_at"] = "2024-05-02T08:30:00Z";
    j["pushed_at"] = "2024-05-01T19:12:44Z";
    j["homepage"] = ordered_json();
    j["size"] = 1234;
    j["stargazers_count"] = stars;
    j["watchers_count"] = stars;
    j["language"] = texte_ou_null(language);
    j["forks_count"] = stars / 10;
    j["open_issues_count"] = 7;
    j["default_branch"] = "main";
    j["topics"] = ordered_json::array();
    j["score"] = 1.0;
    return j;
  }
};

// What the peer does with one request.
struct ComportementGithub {
  enum class Genre { Recherche, Items, Statut, LimiteDebit, Corps, Geant };
  Genre genre = Genre::Recherche;
  std::vector<nlohmann::ordered_json> items;  // Items: the elements, as they are
  std::string corps;                          // Statut, Corps: the whole body
  std::string type_contenu = "application/json; charset=utf-8";
  int statut = 200;
  std::chrono::milliseconds silence{0};  // says nothing for this long before answering
  CorpsGeant geant{};                    // Geant: the body, made while it is sent

  // Searches the catalogue like the service.
  static ComportementGithub recherche() { return {}; }
  // A 200 answer whose `items` are exactly these (total_count = their number).
  static ComportementGithub avec_items(std::vector<nlohmann::ordered_json> items) {
    ComportementGithub c;
    c.genre = Genre::Items;
    c.items = std::move(items);
    return c;
  }
  static ComportementGithub avec_depots(const std::vector<Depot>& depots) {
    std::vector<nlohmann::ordered_json> items;
    for (std::size_t i = 0; i < depots.size(); ++i)
      items.push_back(depots[i].en_json(static_cast<std::int64_t>(i) + 1));
    return avec_items(std::move(items));
  }
  static ComportementGithub statut_http(
      int statut, std::string corps =
                      R"({"message":"Server Error","documentation_url":"https://docs.github.com/rest"})") {
    ComportementGithub c;
    c.genre = Genre::Statut;
    c.statut = statut;
    c.corps = std::move(corps);
    return c;
  }
  // 403 with X-RateLimit-Remaining: 0, as when unauthenticated searches run out.
  static ComportementGithub limite_debit() {
    ComportementGithub c;
    c.genre = Genre::LimiteDebit;
    c.statut = 403;
    c.corps =
        R"__({"message":"API rate limit exceeded for 127.0.0.1. (But here's the good news: Authenticated )__"
        R"__(requests get a higher rate limit. Check out the documentation for more details.)",)__"
        R"__("documentation_url":"https://docs.github.com/rest/overview/resources-in-the-rest-api#rate-limiting"})__";
    return c;
  }
  // A 200 answer with exactly this body.
  static ComportementGithub corps_brut(std::string corps,
                                       std::string type = "application/json; charset=utf-8") {
    ComportementGithub c;
    c.genre = Genre::Corps;
    c.corps = std::move(corps);
    c.type_contenu = std::move(type);
    return c;
  }
  // A 200 answer of `taille` bytes in all: one valid repository whose
  // description is 'a' repeated, so only a bound on the body can refuse it.
  // CorpsGeant::SANS_FIN: the description never ends.
  static ComportementGithub corps_geant(std::uint64_t taille, bool longueur_annoncee = false) {
    ComportementGithub c;
    c.genre = Genre::Geant;
    c.geant = CorpsGeant{
        R"({"total_count":1,"incomplete_results":false,"items":[{"name":"geant","full_name":"peer/geant",)"
        R"("html_url":"https://github.com/peer/geant","stargazers_count":1,"language":"C++","description":")",
        "a", R"("}]})", taille, longueur_annoncee};
    return c;
  }
  static ComportementGithub pas_json(std::string corps = "<html><body>Unicorn! Bad gateway</body></html>") {
    return corps_brut(std::move(corps), "text/html");
  }
  ComportementGithub apres(std::chrono::milliseconds duree) const {
    ComportementGithub c = *this;
    c.silence = duree;
    return c;
  }
};

// One request as the peer received it.
struct RequeteGithub {
  std::string methode;
  std::string chemin;
  std::string requete;                                          // the raw query string, as sent
  std::vector<std::pair<std::string, std::string>> parametres;  // decoded, in the order sent
  std::vector<std::pair<std::string, std::string>> entetes;
  std::chrono::milliseconds attente{0};  // from arrival to the answer (or the peer's shutdown)

  std::optional<std::string> entete(std::string_view nom) const {
    for (const auto& [n, v] : entetes)
      if (_egal_ascii(n, nom)) return v;
    return std::nullopt;
  }
  std::optional<std::string> parametre(std::string_view nom) const {
    for (const auto& [n, v] : parametres)
      if (n == nom) return v;
    return std::nullopt;
  }

  static bool _egal_ascii(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
  }
};

class GithubPeer {
 public:
  static constexpr int LIMITE_RECHERCHES = 10;  // per minute, unauthenticated

  explicit GithubPeer(std::vector<Depot> catalogue = {}) : catalogue_(std::move(catalogue)) {
    local_.serveur.Get("/search/repositories",
                       [this](const httplib::Request& req, httplib::Response& res) { _traiter(req, res); });
    local_.demarrer("GithubPeer");
  }

  GithubPeer(const GithubPeer&) = delete;
  GithubPeer& operator=(const GithubPeer&) = delete;

  void ajouter(ComportementGithub c) {
    std::lock_guard lock(mutex_);
    file_.push_back(std::move(c));
  }
  void par_defaut(ComportementGithub c) {
    std::lock_guard lock(mutex_);
    defaut_ = std::move(c);
  }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(local_.port()); }
  // An address of the same shape where every connection is refused.
  std::string adresse_refusee() {
    std::lock_guard lock(mutex_);
    if (!ferme_) ferme_.emplace();
    return ferme_->adresse("");
  }

  std::vector<RequeteGithub> requetes() const {
    std::lock_guard lock(mutex_);
    return recues_;
  }
  std::size_t nombre_requetes() const {
    std::lock_guard lock(mutex_);
    return recues_.size();
  }
  // Bytes of every giant body sent so far.
  const CompteurEnvoi& envoi_geant() const { return *envoi_geant_; }

  // Form decoding, as the service reads a query: %XX and '+' for a blank.
  static std::string decoder(std::string_view s) {
    const auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '+') {
        out += ' ';
      } else if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
        out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
        i += 2;
      } else {
        out += s[i];
      }
    }
    return out;
  }

  static std::vector<std::pair<std::string, std::string>> decoder_requete(std::string_view requete) {
    std::vector<std::pair<std::string, std::string>> out;
    while (!requete.empty()) {
      const auto fin = std::min(requete.find('&'), requete.size());
      const std::string_view paire = requete.substr(0, fin);
      if (!paire.empty()) {
        const auto egal = paire.find('=');
        if (egal == std::string_view::npos)
          out.emplace_back(decoder(paire), "");
        else
          out.emplace_back(decoder(paire.substr(0, egal)), decoder(paire.substr(egal + 1)));
      }
      requete.remove_prefix(std::min(fin + 1, requete.size()));
    }
    return out;
  }

 private:
  static std::string _minuscules_ascii(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }

  std::vector<nlohmann::ordered_json> _chercher(const RequeteGithub& r, std::size_t& total) const {
    const std::string q = _minuscules_ascii(r.parametre("q").value_or(""));
    std::vector<std::pair<std::size_t, const Depot*>> trouves;
    for (std::size_t i = 0; i < catalogue_.size(); ++i) {
      const Depot& d = catalogue_[i];
      const std::string texte =
          _minuscules_ascii(d.full_name() + "\n" + d.description.value_or("") + "\n" + d.name);
      if (texte.find(q) != std::string::npos) trouves.emplace_back(i, &d);
    }
    if (r.parametre("sort") == "stars") {
      const bool croissant = r.parametre("order") == "asc";
      std::stable_sort(trouves.begin(), trouves.end(), [croissant](const auto& a, const auto& b) {
        return croissant ? a.second->stars < b.second->stars : a.second->stars > b.second->stars;
      });
    }
    std::size_t par_page = 30;
    if (const auto p = r.parametre("per_page")) {
      try {
        const long n = std::stol(*p);
        if (n > 0) par_page = static_cast<std::size_t>(std::min(n, 100L));
      } catch (const std::exception&) {
        // The service ignores a per_page it cannot read.
      }
    }
    total = trouves.size();
    std::vector<nlohmann::ordered_json> items;
    for (std::size_t k = 0; k < trouves.size() && k < par_page; ++k)
      items.push_back(trouves[k].second->en_json(static_cast<std::int64_t>(trouves[k].first) + 1));
    return items;
  }

  static std::string _page(std::vector<nlohmann::ordered_json> items, std::size_t total) {
    nlohmann::ordered_json corps;
    corps["total_count"] = total;
    corps["incomplete_results"] = false;
    corps["items"] = std::move(items);
    return corps.dump();
  }

  void _traiter(const httplib::Request& req, httplib::Response& res) {
    const auto arrivee = std::chrono::steady_clock::now();
    ComportementGithub c;
    std::size_t indice = 0;
    int utilisees = 0;
    RequeteGithub r;
    r.methode = req.method;
    r.chemin = req.path;
    if (const auto q = req.target.find('?'); q != std::string::npos) r.requete = req.target.substr(q + 1);
    r.parametres = decoder_requete(r.requete);
    for (const auto& [n, v] : req.headers) r.entetes.emplace_back(n, v);
    {
      std::lock_guard lock(mutex_);
      if (!file_.empty()) {
        c = std::move(file_.front());
        file_.pop_front();
      } else {
        c = defaut_;
      }
      indice = recues_.size();
      recues_.push_back(r);
      utilisees = static_cast<int>(std::min<std::size_t>(recues_.size(), LIMITE_RECHERCHES));
    }
    // Small steps, so a silent request never holds up the peer's shutdown.
    while (!local_.arret && std::chrono::steady_clock::now() - arrivee < c.silence)
      std::this_thread::sleep_for(2ms);
    {
      std::lock_guard lock(mutex_);
      recues_[indice].attente =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - arrivee);
    }

    const auto remise = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch() + std::chrono::seconds(60))
                            .count();
    const bool epuise = c.genre == ComportementGithub::Genre::LimiteDebit;
    res.set_header("X-RateLimit-Limit", std::to_string(LIMITE_RECHERCHES));
    res.set_header("X-RateLimit-Remaining", std::to_string(epuise ? 0 : LIMITE_RECHERCHES - utilisees));
    res.set_header("X-RateLimit-Reset", std::to_string(remise));
    res.set_header("X-RateLimit-Used", std::to_string(epuise ? LIMITE_RECHERCHES : utilisees));
    res.set_header("X-RateLimit-Resource", "search");
    res.set_header("X-GitHub-Media-Type", "github.v3; format=json");

    switch (c.genre) {
      case ComportementGithub::Genre::Statut:
      case ComportementGithub::Genre::LimiteDebit:
        res.status = c.statut;
        res.set_content(c.corps, c.type_contenu);
        return;
      case ComportementGithub::Genre::Corps:
        res.status = 200;
        res.set_content(c.corps, c.type_contenu);
        return;
      case ComportementGithub::Genre::Geant:
        res.status = 200;
        servir_corps_geant(res, c.geant, envoi_geant_, &local_.arret);
        return;
      case ComportementGithub::Genre::Items: {
        const auto n = c.items.size();
        res.status = 200;
        res.set_content(_page(std::move(c.items), n), "application/json; charset=utf-8");
        return;
      }
      case ComportementGithub::Genre::Recherche:
        break;
    }
    // The service turns away calls without a User-Agent, and a search without q.
    if (!r.entete("User-Agent") || r.entete("User-Agent")->empty()) {
      res.status = 403;
      res.set_content(
          "Request forbidden by administrative rules. Please make sure your request has a User-Agent "
          "header (https://docs.github.com/en/rest/overview/resources-in-the-rest-api#user-agent-required).",
          "text/plain; charset=utf-8");
      return;
    }
    if (r.parametre("q").value_or("").empty()) {
      res.status = 422;
      res.set_content(
          R"({"message":"Validation Failed","errors":[{"resource":"Search","field":"q","code":"missing"}],)"
          R"("documentation_url":"https://docs.github.com/v3/search"})",
          "application/json; charset=utf-8");
      return;
    }
    std::size_t total = 0;
    auto items = _chercher(r, total);
    res.status = 200;
    res.set_content(_page(std::move(items), total), "application/json; charset=utf-8");
  }

  std::vector<Depot> catalogue_;
  mutable std::mutex mutex_;
  std::deque<ComportementGithub> file_;
  ComportementGithub defaut_ = ComportementGithub::recherche();
  std::vector<RequeteGithub> recues_;
  std::optional<PortFerme> ferme_;
  std::shared_ptr<CompteurEnvoi> envoi_geant_ = std::make_shared<CompteurEnvoi>();
  ServeurHttpLocal local_;  // last: stopped before the members above go away
};

}  // namespace nerio::peers
