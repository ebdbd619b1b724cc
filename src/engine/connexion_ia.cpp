#include "engine/connexion_ia.h"

#include <nlohmann/json.hpp>

#include "core/json_file.h"
#include "core/text.h"
#include "net/diagnostic.h"
#include "net/http.h"
#include "net/origine.h"

namespace nerio {

namespace {

using Horloge = std::chrono::steady_clock;
constexpr std::size_t CORPS_MAX_TEST = std::size_t{256} << 10;

std::string adresse_sans_barre(std::string a) {
  while (!a.empty() && a.back() == '/') a.pop_back();
  return a;
}

// Deadline for the whole exchange: a server that trickles bytes is cut too.
net::Reponse envoyer_avant(net::Requete requete, std::chrono::milliseconds delai, bool& coupe) {
  const auto fin = Horloge::now() + delai;
  requete.delai_connexion = delai;
  requete.delai_donnees = delai;
  requete.delai_total = delai;  // headers trickled byte by byte count too
  requete.sur_morceau = [fin, &coupe](long, std::string_view) {
    coupe = Horloge::now() >= fin;
    return !coupe;
  };
  return net::envoyer(requete);
}

}  // namespace

VerdictConnexion tester_connexion(const ParametresIa& p, std::chrono::milliseconds delai) {
  using Genre = VerdictConnexion::Genre;
  nlohmann::ordered_json corps;
  corps["model"] = p.modele;
  corps["messages"] = nlohmann::ordered_json::array({{{"role", "user"}, {"content", "ping"}}});
  corps["max_tokens"] = 1;
  if (!p.cle.empty()) {
    if (std::string refus = net::refus_cle_en_clair(p.adresse); !refus.empty()) {
      VerdictConnexion v;
      v.genre = Genre::CleEnClair;
      v.texte = "🔐 Clé non envoyée : " + refus + ".";
      return v;
    }
  }
  net::Requete requete;
  requete.methode = "POST";
  requete.url = adresse_sans_barre(p.adresse) + "/chat/completions";
  requete.entetes = entetes_ia(p.cle);
  requete.corps = corps.dump();
  requete.corps_max = CORPS_MAX_TEST;

  const auto debut = Horloge::now();
  bool coupe = false;
  const net::Reponse r = envoyer_avant(std::move(requete), delai, coupe);
  VerdictConnexion v;
  v.duree = std::chrono::duration_cast<std::chrono::milliseconds>(Horloge::now() - debut);
  const auto verdict = [&](Genre g, std::string texte) {
    v.genre = g;
    v.texte = std::move(texte);
    return v;
  };
  if (coupe || r.issue == net::Issue::DelaiDepasse)
    return verdict(Genre::Injoignable, "❌ Serveur injoignable : aucune réponse en " + net::en_secondes(delai) + ".");
  if (r.issue == net::Issue::TropVolumineux)
    return verdict(Genre::PasOpenAi,
                   "⚠️ Ce n'est pas un serveur de type OpenAI : réponse trop volumineuse.");
  if (r.issue != net::Issue::Statut)
    return verdict(Genre::Injoignable, "❌ Serveur injoignable : " + net::raison_echec(r.erreur) + ".");
  const std::string statut = "HTTP " + std::to_string(r.statut);
  if (r.statut == 401 || r.statut == 403)
    return verdict(Genre::CleRefusee, "🔑 Clé refusée par le serveur (" + statut + ").");
  const auto j = analyser_json<nlohmann::json>(r.corps);
  if (r.statut == 200 && j.is_object()) {
    const auto choix = j.find("choices");
    if (choix != j.end() && choix->is_array()) {
      const auto m = j.find("model");
      const std::string modele =
          text::pour_affichage(m != j.end() && m->is_string() ? m->get<std::string>() : p.modele);
      return verdict(Genre::Connecte, "✅ Connecté : modèle « " + modele + " », réponse en " +
                                          std::to_string(v.duree.count()) + " ms.");
    }
  }
  if (r.statut != 200) {
    if (auto message = net::message_erreur_openai(r.corps))
      return verdict(Genre::Erreur, "⚠️ Le serveur refuse (" + statut + ") : " + net::extrait_corps(*message) + ".");
  }
  return verdict(Genre::PasOpenAi, "⚠️ Ce n'est pas un serveur de type OpenAI (" + statut +
                                       ") : " + net::extrait_corps(r.corps) + ".");
}

std::vector<std::string> lister_modeles(const ParametresIa& p, std::chrono::milliseconds delai) {
  if (!p.cle.empty() && !net::refus_cle_en_clair(p.adresse).empty()) return {};
  net::Requete requete;
  requete.url = adresse_sans_barre(p.adresse) + "/models";
  requete.entetes = entetes_ia(p.cle);
  requete.corps_max = CORPS_MAX_TEST;
  bool coupe = false;
  const net::Reponse r = envoyer_avant(std::move(requete), delai, coupe);
  std::vector<std::string> ids;
  if (coupe || r.issue != net::Issue::Statut || r.statut != 200) return ids;
  const auto j = analyser_json<nlohmann::json>(r.corps);
  if (!j.is_object()) return ids;
  const auto data = j.find("data");
  if (data == j.end() || !data->is_array()) return ids;
  for (const auto& m : *data) {
    if (!m.is_object()) continue;
    const auto id = m.find("id");
    if (id == m.end() || !id->is_string()) continue;
    // An id that would act on the list (controls, bidi overrides) is none.
    const auto& texte = id->get_ref<const std::string&>();
    if (!texte.empty() && text::pour_affichage(texte) == texte) ids.push_back(texte);
  }
  return ids;
}

}  // namespace nerio
