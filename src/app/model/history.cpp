#include "app/model/history.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "core/json_file.h"
#include "core/plafonds.h"
#include "core/text.h"
#include "core/time_format.h"

namespace nerio::historique {
namespace {

using Json = nlohmann::ordered_json;

std::string champ_texte(const Json& objet, const char* cle) {
  const auto it = objet.find(cle);
  if (it == objet.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_null()) return {};
  return it->dump();
}

std::vector<Conversation> depuis_json(const Json& racine) {
  std::vector<Conversation> out;
  if (!racine.is_array()) return out;
  out.reserve(racine.size());
  for (const Json& e : racine) {
    if (!e.is_object()) continue;
    Conversation c;
    c.id = champ_texte(e, "id");
    if (const auto t = e.find("titre"); t != e.end() && !t->is_null()) {
      c.titre = t->is_string() ? t->get<std::string>() : t->dump();
    }
    if (const auto m = e.find("messages"); m != e.end() && m->is_array()) {
      for (const Json& msg : *m) {
        if (!msg.is_object()) continue;
        c.messages.push_back(
            {champ_texte(msg, "role"), champ_texte(msg, "texte"), champ_texte(msg, "heure")});
      }
    }
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace

std::vector<Conversation> depuis_texte(std::string_view octets) {
  return depuis_json(analyser_json(octets));
}

std::vector<Conversation> charger_conversations(const std::filesystem::path& fichier) {
  nettoyer_temporaires(fichier);
  const auto octets = lire_fichier(fichier, PLAFOND_HISTORIQUE);
  if (!octets) return {};
  return depuis_texte(*octets);
}

std::string en_texte(const std::vector<Conversation>& conversations, std::size_t max) {
  Json tableau = Json::array();
  const std::size_t n = std::min(max, conversations.size());
  for (std::size_t i = 0; i < n; ++i) {
    const Conversation& c = conversations[i];
    Json objet = Json::object();
    objet["id"] = c.id;
    if (c.titre) objet["titre"] = *c.titre;
    Json messages = Json::array();
    for (const MessageConversation& m : c.messages) {
      Json mj = Json::object();
      mj["role"] = m.role;
      mj["texte"] = m.texte;
      mj["heure"] = m.heure;
      messages.push_back(std::move(mj));
    }
    objet["messages"] = std::move(messages);
    tableau.push_back(std::move(objet));
  }
  // Invalid UTF-8 cannot reach here from the window, but a broken byte must
  // not make the whole history unsavable.
  return avec_fins_de_ligne(tableau.dump(2, ' ', false, Json::error_handler_t::replace));
}

void sauver_conversations(const std::filesystem::path& fichier,
                          const std::vector<Conversation>& conversations) {
  const std::string texte = en_texte(conversations);
  FichierPartage(fichier, PLAFOND_HISTORIQUE).ecrire(texte);
}

std::vector<Conversation> modifier_conversations(const std::filesystem::path& fichier,
                                                 const std::vector<Conversation>& memoire,
                                                 const Changement& changement) {
  FichierPartage partage(fichier, PLAFOND_HISTORIQUE);
  std::vector<Conversation> liste;
  const auto octets = partage.lire();
  const Json racine = octets ? analyser_json(*octets) : Json(Json::value_t::discarded);
  if (octets && !racine.is_array()) partage.illisible();
  if (racine.is_array()) {
    liste = depuis_json(racine);
    for (const Conversation& c : memoire) {
      const bool sur_disque =
          std::any_of(liste.begin(), liste.end(), [&](const Conversation& d) { return d.id == c.id; });
      if (!sur_disque) liste.push_back(c);
    }
  } else {
    liste = memoire;
  }
  if (changement(liste)) partage.ecrire(en_texte(liste));
  return liste;
}

std::string titre_depuis_message(std::string_view texte) {
  std::string t = text::sans_blancs(texte);
  t = text::remplacer_tout(t, "\r\n", " ");
  t = text::remplacer_tout(t, "\n", " ");
  t = text::remplacer_tout(t, "\r", " ");
  t = text::couper(t, COUPE_TITRE);
  return t.empty() ? std::string(TITRE_NOUVEAU) : t;
}

std::string texte_bouton_sidebar(const Conversation& conversation) {
  const std::string titre = conversation.titre ? *conversation.titre : std::string(TITRE_NOUVEAU);
  return "💬  " + text::couper(titre, COUPE_SIDEBAR);
}

std::string nouvel_id(std::chrono::system_clock::time_point t, const std::vector<Conversation>& existantes) {
  using namespace std::chrono;
  auto pris = [&](const std::string& id) {
    return std::any_of(existantes.begin(), existantes.end(),
                       [&](const Conversation& c) { return c.id == id; });
  };
  for (;;) {
    const auto secondes = floor<seconds>(t);
    const auto micro = duration_cast<microseconds>(t - secondes).count();
    char fraction[24];
    std::snprintf(fraction, sizeof fraction, "%06lld", static_cast<long long>(micro));
    std::string id = format_heure_locale("%Y%m%d%H%M%S", secondes) + fraction;
    if (!pris(id)) return id;
    t += microseconds(1);
  }
}

}  // namespace nerio::historique
