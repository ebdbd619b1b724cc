// The feed and the stored conversations.
#include <QClipboard>
#include <QGuiApplication>

#include "app/window/nerio_pro.h"
#include "app/window/ui_post.h"
#include "core/path_text.h"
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
  _ajouter_activite(Activite::depuis_textes(emoji, titre, texte, status, {}));
}

void NerioPro::ajouter_carte(const QString& emoji, const QString& titre, const QString& texte,
                             Statut statut) {
  _ajouter_activite(Activite::carte(emoji, titre, texte, statut, {}));
}

void NerioPro::ajouter_bulle(Genre cote, const QString& texte) {
  _ajouter_activite(Activite::bulle(cote, texte, {}));
}

void NerioPro::_ajouter_activite(Activite a) {
  a.time = q(format_heure_locale("%H:%M:%S"));
  activites_.push_back(std::move(a));
  while (activites_.size() > static_cast<std::size_t>(MAX_ACTIVITES)) activites_.pop_front();
  afficher_activites();
}

void NerioPro::afficher_activites() {
  feed_->afficher(activites_);
}

void NerioPro::copier_texte(const QString& texte) {
  QClipboard* presse_papiers = QGuiApplication::clipboard();
  presse_papiers->clear();
  presse_papiers->setText(texte);
}

std::vector<historique::Conversation> NerioPro::_charger_conversations() const {
  return modele_._charger_conversations();
}

bool NerioPro::_sauver_conversations(const historique::Changement& changement) {
  return modele_._sauver_conversations(changement);
}

void NerioPro::afficher_historique_sidebar() {
  if (sidebar_ == nullptr) return;
  std::vector<std::pair<QString, QString>> boutons;
  for (const auto& [id, texte] : modele_.boutons_sidebar()) boutons.emplace_back(q(id), q(texte));
  sidebar_->afficher_historique(boutons);
}

void NerioPro::nouvelle_conversation(bool afficher_message) {
  activites_.clear();
  modele_.nouvelle_conversation();  // on a failed save the feed is still emptied, as asked
  afficher_historique_sidebar();
  afficher_activites();
  changer_page(QStringLiteral("accueil"));
  if (afficher_message) {
    ajouter_carte(QStringLiteral("✨"), QStringLiteral("Nouvelle conversation"),
                  QStringLiteral("Une nouvelle discussion est prête."));
  }
}

void NerioPro::ouvrir_conversation(const std::string& id) {
  const historique::Conversation* c = modele_.ouvrir_conversation(id);
  if (c == nullptr) return;
  activites_.clear();
  for (const historique::MessageConversation& m : c->messages) {
    activites_.push_back(Activite::bulle(m.role == "user" ? Genre::bulle_user : Genre::bulle_assistant,
                                         q(m.texte), q(m.heure)));
  }
  afficher_activites();
  changer_page(QStringLiteral("accueil"));
}

std::optional<std::string> NerioPro::_conversation_courante() {
  if (!modele_.conversation_id()) {
    // Starting the conversation for its first message must not wipe the
    // bubble of the message the user has just sent.
    auto gardees = activites_;
    nouvelle_conversation(false);
    activites_ = std::move(gardees);
    afficher_activites();
  }
  return modele_.conversation_id();
}

void NerioPro::_memoriser_message(const std::string& role, const std::string& texte) {
  if (const auto id = _conversation_courante()) _memoriser_message_dans(*id, role, texte);
}

void NerioPro::_memoriser_message_dans(const std::string& id, const std::string& role,
                                       const std::string& texte) {
  modele_._memoriser_message(id, role, texte);
  afficher_historique_sidebar();
}

void NerioPro::_memoriser_reponse_dans(const std::string& id, std::uint64_t place, const std::string& texte) {
  if (place == 0) {
    _memoriser_message_dans(id, "assistant", texte);
    return;
  }
  modele_._memoriser_reponse({id, place}, texte);
  afficher_historique_sidebar();
}

std::uint64_t NerioPro::_place_reponse(const std::optional<std::string>& conversation) {
  if (!conversation) return 0;
  // After what is stored now: the question, when it was stored.
  const auto place = modele_.reserver_reponse(*conversation);
  return place ? place->numero : 0;
}

bool NerioPro::ecrire_historique() {
  return modele_.ecrire_maintenant();
}

void NerioPro::_ecouter_historique() {
  QPointer<NerioPro> fenetre(this);
  app::ModeleConversations::Nouvelles n;
  // Another window's conversations, merged into the file: this one takes them up.
  n.fusion = [fenetre] {
    post_to_ui(fenetre, [fenetre] {
      if (fenetre->modele_.recevoir()) fenetre->afficher_historique_sidebar();
    });
  };
  n.coupe = [fenetre](std::size_t conversations, std::size_t messages) {
    QString texte = QStringLiteral("L'historique allait dépasser 64 Mio, la taille qu'il peut relire : ");
    if (conversations > 0) texte += QStringLiteral("les %1 plus anciennes conversations ").arg(conversations);
    if (conversations > 0 && messages > 0) texte += QStringLiteral("et ");
    if (messages > 0) texte += QStringLiteral("les %1 plus anciens messages ").arg(messages);
    texte += QStringLiteral("n'y sont plus gardés.");
    post_to_ui(fenetre, [fenetre, texte] {
      fenetre->ajouter_carte(QStringLiteral("⚠️"), QStringLiteral("Historique allégé"), texte, Statut::erreur);
    });
  };
  n.copie_complete = [fenetre](const std::filesystem::path& copie, std::size_t conversations) {
    const QString texte =
        QStringLiteral("conversations.json contenait %1 conversations : les %2 plus récentes restent, "
                       "toutes sont gardées sous %3.")
            .arg(conversations)
            .arg(historique::MAX_FICHIER)
            .arg(QString::fromStdString(utf8(copie.filename())));
    post_to_ui(fenetre, [fenetre, texte] {
      fenetre->ajouter_carte(QStringLiteral("🗂️"), QStringLiteral("Historique mis de côté"), texte,
                             Statut::terminee);
    });
  };
  modele_.ecouter(std::move(n));
}

}  // namespace nerio
