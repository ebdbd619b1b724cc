#include "app/model/conversation_model.h"

#include <algorithm>
#include <exception>

#include "core/console.h"
#include "core/time_format.h"

namespace nerio::app {

ModeleConversations::ModeleConversations(std::filesystem::path fichier, Horloge horloge)
    : fichier_(std::move(fichier)), horloge_(std::move(horloge)) {
  conversations_ = _charger_conversations();
  if (!conversations_.empty()) conversation_id_ = conversations_.front().id;
}

const historique::Conversation* ModeleConversations::trouver(const std::string& id) const {
  const auto it = std::find_if(conversations_.begin(), conversations_.end(),
                               [&](const historique::Conversation& c) { return c.id == id; });
  return it == conversations_.end() ? nullptr : &*it;
}

bool ModeleConversations::nouvelle_conversation() {
  std::string id;
  const auto maintenant = horloge_();
  const bool sauve = _sauver_conversations([&](std::vector<historique::Conversation>& liste) {
    historique::Conversation c;
    c.id = id = historique::nouvel_id(maintenant, liste);
    c.titre = std::string(historique::TITRE_NOUVEAU);
    liste.insert(liste.begin(), std::move(c));
    return true;
  });
  if (sauve) conversation_id_ = id;
  return sauve;
}

const historique::Conversation* ModeleConversations::ouvrir_conversation(const std::string& id) {
  const historique::Conversation* c = trouver(id);
  if (c != nullptr) conversation_id_ = c->id;
  return c;
}

bool ModeleConversations::_memoriser_message(const std::string& id, const std::string& role,
                                             const std::string& texte) {
  const std::string heure = format_heure_locale("%H:%M", horloge_());
  bool trouvee = false;
  // Stored in the conversation as the file holds it now, with whatever another
  // window added to it.
  const bool sauve = _sauver_conversations([&](std::vector<historique::Conversation>& liste) {
    const auto it = std::find_if(liste.begin(), liste.end(),
                                 [&](const historique::Conversation& c) { return c.id == id; });
    if (it == liste.end()) return false;
    trouvee = true;
    it->messages.push_back({role, texte, heure});
    if (role == "user" && it->titre && *it->titre == historique::TITRE_NOUVEAU) {
      it->titre = historique::titre_depuis_message(texte);
    }
    return true;
  });
  return sauve && trouvee;
}

std::vector<historique::Conversation> ModeleConversations::_charger_conversations() const {
  return historique::charger_conversations(fichier_);
}

bool ModeleConversations::_sauver_conversations(const historique::Changement& changement) {
  try {
    conversations_ = historique::modifier_conversations(fichier_, conversations_, changement);
    return true;
  } catch (const std::exception& e) {
    console_ligne(std::string("❌ Historique non sauvegardé: ") + e.what());
    return false;
  }
}

std::vector<std::pair<std::string, std::string>> ModeleConversations::boutons_sidebar() const {
  std::vector<std::pair<std::string, std::string>> boutons;
  const std::size_t n = std::min(historique::MAX_SIDEBAR, conversations_.size());
  for (std::size_t i = 0; i < n; ++i) {
    boutons.emplace_back(conversations_[i].id, historique::texte_bouton_sidebar(conversations_[i]));
  }
  return boutons;
}

}  // namespace nerio::app
