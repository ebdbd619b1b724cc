#include "app/model/history.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <unordered_set>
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

void completer(std::vector<Conversation>& liste, const std::vector<Conversation>& autres) {
  std::unordered_set<std::string_view> ids;
  ids.reserve(liste.size());
  for (const Conversation& c : liste) ids.insert(c.id);
  std::vector<const Conversation*> absentes;
  for (const Conversation& c : autres) {
    if (!ids.contains(c.id)) absentes.push_back(&c);
  }
  // Pushing while `ids` views into `liste` would leave it pointing at moved strings.
  liste.reserve(liste.size() + absentes.size());
  for (const Conversation* c : absentes) liste.push_back(*c);
}

std::vector<Conversation> depuis_texte(std::string_view octets) {
  return depuis_json(analyser_json(octets));
}

std::optional<std::vector<Conversation>> liste_depuis_texte(std::string_view octets) {
  const Json racine = analyser_json(octets);
  if (!racine.is_array()) return std::nullopt;
  return depuis_json(racine);
}

std::vector<Conversation> charger_conversations(const std::filesystem::path& fichier) {
  nettoyer_temporaires(fichier);
  const auto octets = lire_fichier(fichier, PLAFOND_HISTORIQUE);
  if (!octets) return {};
  return depuis_texte(*octets);
}

namespace {

// The exact text the JSON library writes with an indent of two, built piece
// by piece so that each conversation's size is known before the file is.
class Ecriture {
 public:
  Ecriture() : nl_(fin_de_ligne()) {}

  void chaine(std::string& out, const std::string& s) const {
    // Invalid UTF-8 cannot reach here from the window, but a broken byte must
    // not make the whole history unsavable.
    out += Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  void membre(std::string& out, std::size_t retrait, const char* cle, const std::string& valeur,
              bool dernier) const {
    out.append(retrait, ' ');
    out += '"';
    out += cle;
    out += "\": ";
    chaine(out, valeur);
    if (!dernier) out += ',';
    out += nl_;
  }
  std::string message(const MessageConversation& m) const {
    std::string out(6, ' ');
    out += '{';
    out += nl_;
    membre(out, 8, "role", m.role, false);
    membre(out, 8, "texte", m.texte, false);
    membre(out, 8, "heure", m.heure, true);
    out.append(6, ' ');
    out += '}';
    return out;
  }
  // Before the messages, from "  {" to the opening of the list's value.
  std::string tete(const Conversation& c) const {
    std::string out = "  {";
    out += nl_;
    membre(out, 4, "id", c.id, false);
    if (c.titre) membre(out, 4, "titre", *c.titre, false);
    out += "    \"messages\": ";
    return out;
  }
  // One conversation from `premier` on, without what separates it from the next.
  std::string conversation(const Conversation& c, std::size_t premier = 0) const {
    std::string out = tete(c);
    liste(out, c.messages.size() - std::min(premier, c.messages.size()),
          [&](std::size_t i) { return message(c.messages[premier + i]); }, 4);
    out += nl_;
    out += "  }";
    return out;
  }
  template <class Piece>
  void liste(std::string& out, std::size_t n, const Piece& piece, std::size_t retrait) const {
    if (n == 0) {
      out += "[]";
      return;
    }
    out += '[';
    out += nl_;
    for (std::size_t i = 0; i < n; ++i) {
      if (i > 0) {
        out += ',';
        out += nl_;
      }
      out += piece(i);
    }
    out += nl_;
    out.append(retrait, ' ');
    out += ']';
  }
  std::size_t separateur() const { return 1 + nl_.size(); }
  // A list of `n` pieces of `somme` bytes in all.
  std::size_t taille_liste(std::size_t n, std::size_t somme, std::size_t retrait) const {
    return n == 0 ? 2 : 2 + 2 * nl_.size() + retrait + somme + (n - 1) * separateur();
  }
  const std::string& nl() const { return nl_; }

 private:
  std::string nl_;
};

}  // namespace

TexteBorne en_texte_borne(const std::vector<Conversation>& conversations, std::size_t plafond,
                          std::size_t max) {
  const Ecriture e;
  TexteBorne r;
  std::size_t n = std::min(max, conversations.size());
  std::vector<std::string> pieces;
  pieces.reserve(n);
  std::size_t somme = 0;
  for (std::size_t i = 0; i < n; ++i) {
    pieces.push_back(e.conversation(conversations[i]));
    somme += pieces.back().size();
  }
  while (n > 1 && e.taille_liste(n, somme, 0) > plafond) {
    somme -= pieces[--n].size();
    ++r.conversations_retirees;
  }
  if (n == 1 && e.taille_liste(1, somme, 0) > plafond) {
    // The newest conversation alone is too big: its oldest messages go.
    const Conversation& c = conversations[0];
    const std::size_t fixe = e.taille_liste(1, 0, 0) + e.tete(c).size() + e.nl().size() + 3;
    std::vector<std::size_t> tailles;
    tailles.reserve(c.messages.size());
    std::size_t total = 0;
    for (const auto& m : c.messages) total += tailles.emplace_back(e.message(m).size());
    std::size_t premier = 0;
    auto taille = [&] {
      const std::size_t reste = c.messages.size() - premier;
      return fixe + e.taille_liste(reste, total, 4);
    };
    while (premier < c.messages.size() && taille() > plafond) total -= tailles[premier++];
    r.messages_retires = premier;
    pieces[0] = e.conversation(c, premier);
    if (pieces[0].size() + e.taille_liste(1, 0, 0) > plafond) {
      n = 0;  // nothing of it fits
      ++r.conversations_retirees;
    }
  }
  r.conversations = n;
  e.liste(r.texte, n, [&](std::size_t i) -> const std::string& { return pieces[i]; }, 0);
  return r;
}

std::string en_texte(const std::vector<Conversation>& conversations, std::size_t max) {
  return en_texte_borne(conversations, std::numeric_limits<std::size_t>::max(), max).texte;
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
  partage.trop_gros_si_plafond_depasse();
  std::vector<Conversation> liste;
  const auto octets = partage.lire();
  const Json racine = octets ? analyser_json(*octets) : Json(Json::value_t::discarded);
  if (octets && !racine.is_array()) partage.illisible();
  if (racine.is_array()) {
    liste = depuis_json(racine);
    completer(liste, memoire);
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
