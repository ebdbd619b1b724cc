// The feed and the stored conversations.
#include <QClipboard>
#include <QGuiApplication>
#include <chrono>
#include <exception>

#include "app/nerio_pro.h"
#include "core/console.h"
#include "core/time_format.h"

namespace nerio {

using namespace app;

namespace {

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

void NerioPro::ajouter_activite(const QString& emoji, const QString& titre, const QString& texte,
                                const QString& status) {
  _ajouter_activite(Activite{emoji, titre, texte, status, {}});
}

void NerioPro::_ajouter_activite(Activite a) {
  a.time = q(format_heure_locale("%H:%M:%S"));
  activites.push_back(std::move(a));
  while (activites.size() > static_cast<std::size_t>(MAX_ACTIVITES)) activites.pop_front();
  afficher_activites();
}

void NerioPro::afficher_activites() {
  feed->afficher(activites);
}

void NerioPro::copier_texte(const QString& texte) {
  QClipboard* presse_papiers = QGuiApplication::clipboard();
  presse_papiers->clear();
  presse_papiers->setText(texte);
}

std::vector<historique::Conversation> NerioPro::_charger_conversations() const {
  return historique::charger_conversations(services_.chemins.conversations_file());
}

bool NerioPro::_sauver_conversations(const historique::Changement& changement) {
  try {
    conversations =
        historique::modifier_conversations(services_.chemins.conversations_file(), conversations, changement);
    return true;
  } catch (const std::exception& e) {
    console_ligne(std::string("❌ Historique non sauvegardé: ") + e.what());
    return false;
  }
}

void NerioPro::afficher_historique_sidebar() {
  if (historique_sidebar == nullptr) return;
  std::vector<std::pair<QString, QString>> boutons;
  const std::size_t n = std::min(historique::MAX_SIDEBAR, conversations.size());
  for (std::size_t i = 0; i < n; ++i) {
    boutons.emplace_back(q(conversations[i].id), q(historique::texte_bouton_sidebar(conversations[i])));
  }
  sidebar->afficher_historique(boutons);
}

void NerioPro::nouvelle_conversation(bool afficher_message) {
  activites.clear();
  std::string id;
  const auto maintenant = std::chrono::system_clock::now();
  // On failure the list and the current conversation stay as they were; the
  // feed is still emptied, as asked.
  const bool sauve = _sauver_conversations([&](std::vector<historique::Conversation>& liste) {
    historique::Conversation c;
    c.id = id = historique::nouvel_id(maintenant, liste);
    c.titre = std::string(historique::TITRE_NOUVEAU);
    liste.insert(liste.begin(), std::move(c));
    return true;
  });
  if (sauve) conversation_id = id;
  afficher_historique_sidebar();
  afficher_activites();
  changer_page(QStringLiteral("accueil"));
  if (afficher_message) {
    ajouter_activite(QStringLiteral("✨"), QStringLiteral("Nouvelle conversation"),
                     QStringLiteral("Une nouvelle discussion est prête."));
  }
}

void NerioPro::ouvrir_conversation(const std::string& id) {
  const auto it = std::find_if(conversations.begin(), conversations.end(),
                               [&](const historique::Conversation& c) { return c.id == id; });
  if (it == conversations.end()) return;
  conversation_id = it->id;
  activites.clear();
  for (const historique::MessageConversation& m : it->messages) {
    if (m.role == "user") {
      activites.push_back(Activite{QStringLiteral("👤"), QStringLiteral("Toi"), q(m.texte),
                                   QStringLiteral("TOI"), q(m.heure)});
    } else {
      activites.push_back(
          Activite{QStringLiteral("ϟ"), QStringLiteral("Neria"), q(m.texte), STATUS_DEFAUT, q(m.heure)});
    }
  }
  afficher_activites();
  changer_page(QStringLiteral("accueil"));
}

std::optional<std::string> NerioPro::_conversation_courante() {
  if (!conversation_id) {
    // Starting the conversation for its first message must not wipe the
    // bubble of the message the user has just sent.
    auto gardees = activites;
    nouvelle_conversation(false);
    activites = std::move(gardees);
    afficher_activites();
  }
  return conversation_id;
}

void NerioPro::_memoriser_message(const std::string& role, const std::string& texte) {
  if (const auto id = _conversation_courante()) _memoriser_message_dans(*id, role, texte);
}

void NerioPro::_memoriser_message_dans(const std::string& id, const std::string& role,
                                       const std::string& texte) {
  const std::string heure = format_heure_locale("%H:%M");
  // Stored in the conversation as the file holds it now, with whatever another
  // window added to it; on failure the list stays as it was.
  _sauver_conversations([&](std::vector<historique::Conversation>& liste) {
    const auto it = std::find_if(liste.begin(), liste.end(),
                                 [&](const historique::Conversation& c) { return c.id == id; });
    if (it == liste.end()) return false;
    it->messages.push_back({role, texte, heure});
    if (role == "user" && it->titre && *it->titre == historique::TITRE_NOUVEAU) {
      it->titre = historique::titre_depuis_message(texte);
    }
    return true;
  });
  afficher_historique_sidebar();
}

}  // namespace nerio
