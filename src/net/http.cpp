#include "net/http.h"
#include "net/origine.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/tls_trust.h"

namespace nerio::net {

namespace {

using Horloge = std::chrono::steady_clock;

void _initialiser_curl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the callbacks share with the transfer loop. Activity is any byte moved
// either way; the silence clock starts once the connection is up, since the
// wait for the connection has its own limit.
struct Transfert {
  CURL* easy = nullptr;
  std::chrono::milliseconds delai_donnees{0};
  std::chrono::milliseconds delai_total{0};
  Horloge::time_point debut = Horloge::now();
  bool connecte = false;
  Horloge::time_point derniere_activite{};
  curl_off_t vu_descendant = 0;
  curl_off_t vu_montant = 0;
  bool silence_depasse = false;
  bool total_depasse = false;
  // Bytes taken so far against their bounds; past one, the callbacks refuse
  // the data and curl ends the transfer.
  std::size_t corps_max = 0;
  std::size_t corps_recu = 0;
  std::size_t entetes_recus = 0;
  std::string depassement;  // what went past its bound, empty while none did
  const std::function<bool(long, std::string_view)>* sur_morceau = nullptr;
  bool garder_corps = true;
  bool arrete_par_client = false;
  Reponse* reponse = nullptr;

  void activite() { derniere_activite = Horloge::now(); }

  void suivre_connexion() {
    if (connecte) return;
    curl_off_t pret = 0;
    if (curl_easy_getinfo(easy, CURLINFO_PRETRANSFER_TIME_T, &pret) == CURLE_OK && pret > 0) {
      connecte = true;
      activite();
    }
  }

  // A peer that sends a byte now and then is never silent for long: the
  // total deadline ends it all the same.
  bool trop_long() {
    if (delai_total.count() > 0 && Horloge::now() - debut >= delai_total) total_depasse = true;
    if (total_depasse) return true;
    suivre_connexion();
    if (delai_donnees.count() <= 0 || !connecte) return false;
    if (Horloge::now() - derniere_activite >= delai_donnees) silence_depasse = true;
    return silence_depasse;
  }

  // How long the loop may sleep before it must look at the clock again.
  int attente_ms() const {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    long long reste = connecte ? 1000 : 20;
    if (connecte && delai_donnees.count() > 0)
      reste = duration_cast<milliseconds>(derniere_activite + delai_donnees - Horloge::now()).count();
    if (delai_total.count() > 0)
      reste = std::min<long long>(reste,
                                  duration_cast<milliseconds>(debut + delai_total - Horloge::now()).count());
    return static_cast<int>(std::clamp<long long>(reste + 1, 1, 1000));
  }
};

size_t _recevoir_corps(char* data, size_t taille, size_t n, void* user) {
  auto* t = static_cast<Transfert*>(user);
  t->activite();
  const size_t octets = taille * n;
  if (octets > t->corps_max - t->corps_recu) {
    t->depassement = "corps au-delà de " + std::to_string(t->corps_max) + " octets";
    return 0;  // anything but `octets` makes curl abort the transfer
  }
  t->corps_recu += octets;
  if (t->garder_corps) t->reponse->corps.append(data, octets);
  if (t->sur_morceau != nullptr && *t->sur_morceau) {
    long statut = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &statut);
    if (!(*t->sur_morceau)(statut, std::string_view(data, octets))) {
      t->arrete_par_client = true;
      return 0;  // curl ends the transfer
    }
  }
  return octets;
}

// A Content-Length of digits only; anything else is left to the byte count.
std::optional<std::uint64_t> _longueur_annoncee(std::string_view valeur) {
  if (valeur.empty() || valeur.size() > 19) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : valeur) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return n;
}

std::string _minuscules_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string _sans_blancs_ascii(std::string_view s) {
  const auto blanc = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blanc(s.front())) s.remove_prefix(1);
  while (!s.empty() && blanc(s.back())) s.remove_suffix(1);
  return std::string(s);
}

size_t _recevoir_entete(char* data, size_t taille, size_t n, void* user) {
  auto* t = static_cast<Transfert*>(user);
  t->activite();
  const size_t octets = taille * n;
  // Counted over every block, so endless "100 Continue" lines are bounded too.
  if (octets > ENTETES_MAX - t->entetes_recus) {
    t->depassement = "en-têtes au-delà de " + std::to_string(ENTETES_MAX) + " octets";
    return 0;
  }
  t->entetes_recus += octets;
  const std::string_view ligne(data, octets);
  if (ligne.rfind("HTTP/", 0) == 0) {
    // A new status line (after "100 Continue", say): only the last block counts.
    t->reponse->entetes.clear();
  } else if (const auto deux_points = ligne.find(':'); deux_points != std::string_view::npos) {
    std::string nom = _minuscules_ascii(_sans_blancs_ascii(ligne.substr(0, deux_points)));
    std::string valeur = _sans_blancs_ascii(ligne.substr(deux_points + 1));
    if (nom == "content-length") {
      // A body announced too long is refused before its first byte.
      if (const auto annonce = _longueur_annoncee(valeur)) {
        if (*annonce > t->corps_max) {
          t->depassement = "corps annoncé de " + std::to_string(*annonce) + " octets, au-delà de " +
                           std::to_string(t->corps_max);
          return 0;
        }
        t->reponse->corps.reserve(static_cast<std::size_t>(*annonce));
      }
    }
    t->reponse->entetes.emplace_back(std::move(nom), std::move(valeur));
  }
  return octets;
}

int _progression(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
  auto* t = static_cast<Transfert*>(user);
  if (dlnow != t->vu_descendant || ulnow != t->vu_montant) {
    t->vu_descendant = dlnow;
    t->vu_montant = ulnow;
    t->activite();
  }
  return t->trop_long() ? 1 : 0;
}

bool _entete_sain(std::string_view s) {
  return s.find_first_of("\r\n") == std::string_view::npos;
}

// Header names are case-insensitive; `minuscule` is given in lower case.
bool _nom_egal(std::string_view nom, std::string_view minuscule) {
  return nom.size() == minuscule.size() &&
         std::equal(nom.begin(), nom.end(), minuscule.begin(), [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
         });
}

struct LibererEasy {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct LibererMulti {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct LibererListe {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

Reponse _echec(std::string texte) {
  Reponse r;
  r.issue = Issue::Echec;
  r.erreur = std::move(texte);
  return r;
}

Reponse _envoyer(const Requete& requete) {
  _initialiser_curl();
  if (requete.methode != "GET" && requete.methode != "POST")
    return _echec("méthode non prise en charge : " + requete.methode);

  std::unique_ptr<CURL, LibererEasy> easy(curl_easy_init());
  std::unique_ptr<CURLM, LibererMulti> multi(curl_multi_init());
  if (!easy || !multi) return _echec("initialisation de libcurl impossible");

  Reponse reponse;
  Transfert t;
  t.easy = easy.get();
  t.delai_donnees = requete.delai_donnees;
  t.delai_total = requete.delai_total;
  t.corps_max = requete.corps_max;
  t.sur_morceau = &requete.sur_morceau;
  t.garder_corps = requete.garder_corps;
  t.reponse = &reponse;
  char tampon_erreur[CURL_ERROR_SIZE] = {};

  curl_slist* brute = nullptr;
  for (const auto& [nom, valeur] : requete.entetes) {
    // Whoever builds the request, a credential never crosses the network in clear.
    if (_nom_egal(nom, "authorization")) {
      if (std::string refus = refus_cle_en_clair(requete.url); !refus.empty())
        return _echec(std::move(refus));
    }
    // A line break would let a value add headers of its own.
    if (nom.empty() || !_entete_sain(nom) || !_entete_sain(valeur))
      return _echec("en-tête invalide : " + (_entete_sain(nom) ? nom : std::string("?")));
    // "Nom;" is curl's way to send a header with an empty value.
    const std::string ligne = valeur.empty() ? nom + ";" : nom + ": " + valeur;
    curl_slist* suivante = curl_slist_append(brute, ligne.c_str());
    if (!suivante) {
      curl_slist_free_all(brute);
      return _echec("mémoire insuffisante");
    }
    brute = suivante;
  }
  // No "Expect: 100-continue" round trip before a body.
  if (requete.methode == "POST") {
    if (curl_slist* suivante = curl_slist_append(brute, "Expect:")) brute = suivante;
  }
  std::unique_ptr<curl_slist, LibererListe> liste(brute);

  const std::string agent = user_agent();
  CURL* e = easy.get();
  const auto connexion_ms = std::max<long long>(1, requete.delai_connexion.count());
  curl_easy_setopt(e, CURLOPT_URL, requete.url.c_str());
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, tampon_erreur);
  curl_easy_setopt(e, CURLOPT_USERAGENT, agent.c_str());
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, liste.get());
  if (requete.redirections_max > 0) {
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(requete.redirections_max));
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
#else
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTPS));
#endif
  } else {
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  }
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (platform::certificats_du_systeme())
    curl_easy_setopt(e, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
#if LIBCURL_VERSION_NUM >= 0x075500
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
#endif
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connexion_ms));
  if (requete.delai_donnees.count() > 0) {
    // curl's own low-speed check works in whole seconds; it is the backstop,
    // the progress callback and the loop below keep the exact limit.
    const long secondes = static_cast<long>((requete.delai_donnees.count() + 999) / 1000);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, secondes);
  }
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &_progression);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &_recevoir_corps);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &_recevoir_entete);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  if (requete.methode == "POST") {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(requete.corps.size()));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, requete.corps.data());
  } else {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  }

  // The multi interface lets the loop wake up exactly when the silence limit
  // falls due, instead of at curl's once-a-second progress ticks.
  if (curl_multi_add_handle(multi.get(), e) != CURLM_OK)
    return _echec("initialisation de libcurl impossible");
  CURLcode resultat = CURLE_OK;
  bool fini = false;
  for (;;) {
    int en_cours = 0;
    if (curl_multi_perform(multi.get(), &en_cours) != CURLM_OK) {
      resultat = CURLE_FAILED_INIT;
      break;
    }
    int restants = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi.get(), &restants)) {
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) {
        resultat = msg->data.result;
        fini = true;
      }
    }
    if (fini || en_cours == 0) break;
    if (t.trop_long()) break;
    if (curl_multi_poll(multi.get(), nullptr, 0, t.attente_ms(), nullptr) != CURLM_OK) {
      resultat = CURLE_FAILED_INIT;
      break;
    }
  }
  curl_multi_remove_handle(multi.get(), e);

  if (!t.depassement.empty()) {
    Reponse r;
    r.issue = Issue::TropVolumineux;
    r.erreur = "réponse trop volumineuse : " + t.depassement;
    return r;
  }
  if (t.arrete_par_client) return _echec("transfert arrêté par le client");

  if (t.total_depasse || t.silence_depasse || (fini && resultat == CURLE_OPERATION_TIMEDOUT)) {
    Reponse r;
    r.issue = Issue::DelaiDepasse;
    r.total_depasse = t.total_depasse;
    r.erreur = t.total_depasse ? "délai dépassé : échange non terminé au bout de " +
                                     std::to_string(requete.delai_total.count()) + " ms"
               : t.silence_depasse ? "délai dépassé : aucune donnée reçue à temps"
                                   : std::string("délai dépassé : ") +
                                         (tampon_erreur[0] ? tampon_erreur : curl_easy_strerror(resultat));
    return r;
  }
  if (!fini) return _echec("transfert interrompu");
  if (resultat != CURLE_OK)
    return _echec(tampon_erreur[0] ? std::string(tampon_erreur) : std::string(curl_easy_strerror(resultat)));

  long statut = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &statut);
  reponse.issue = Issue::Statut;
  reponse.statut = statut;
  return reponse;
}

}  // namespace

std::string user_agent() {
  return std::string("Neria/") + NERIA_VERSION;
}

Reponse envoyer(const Requete& requete) {
  try {
    return _envoyer(requete);
  } catch (const std::exception& ex) {
    return _echec(ex.what());
  } catch (...) {
    return _echec("erreur inconnue");
  }
}

}  // namespace nerio::net
