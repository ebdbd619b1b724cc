// The feed and the stored conversations, drawn from the session model.
#include <QClipboard>
#include <QGuiApplication>

#include "app/model/qtexte.h"
#include "app/systeme/ui_post.h"
#include "app/window/nerio_pro.h"
#include "core/path_text.h"

namespace nerio {

using namespace app;

// Takes the status as text, whereas ajouter_carte takes a Statut value.
void NerioPro::ajouter_activite(const QString& emoji, const QString& titre, const QString& texte,
                                const QString& status) {
  session_.ajouter(Activite::depuis_textes(emoji, titre, texte, status, {}));
}

// raison is set inside a sentence that adds its own full stop: "délai dépassé" gives "La voix du
// système prend le relais : délai dépassé." Pass it without final punctuation.
void NerioPro::signaler_voix_indisponible(const QString& raison) {
  ajouter_carte(QStringLiteral("🔊"), QStringLiteral("Voix du service indisponible"),
                QStringLiteral("La voix du système prend le relais : %1.").arg(raison), app::Statut::alerte);
}

void NerioPro::ajouter_carte(const QString& emoji, const QString& titre, const QString& texte,
                             Statut statut) {
  session_.ajouter(Activite::carte(emoji, titre, texte, statut, {}));
}

void NerioPro::ajouter_bulle(Genre cote, const QString& texte) {
  session_.ajouter(Activite::bulle(cote, texte, {}));
}

// Does nothing while there is no feed. The activities stay in the session, so a later call can
// still draw them.
void NerioPro::afficher_activites() {
  if (feed_ != nullptr) feed_->afficher(session_.activites());
}

// Maps each kind of change in the session to the part of the window that shows it. index has a
// meaning only for Changement::entree.
void NerioPro::_dessiner(Changement changement, std::size_t index) {
  switch (changement) {
    case Changement::fil:
      afficher_activites();
      break;
    case Changement::entree:
      // Tries to update the one entry in place and redraws the whole feed when actualiser returns
      // false. at() throws if index is beyond the activities, so index must match the session's
      // current list.
      if (feed_ != nullptr && !feed_->actualiser(index, session_.activites().at(index))) afficher_activites();
      break;
    case Changement::historique:
      afficher_historique_sidebar();
      // The conversations page may be absent while the sidebar exists, so each is checked on its
      // own.
      if (page_conv_ != nullptr) page_conv_->historique_change(session_.conversations().conversations());
      break;
    case Changement::micro:
      _dessiner_micro();
      break;
    case Changement::connexion:
      _dessiner_connexion();
      break;
  }
}

void NerioPro::copier_texte(const QString& texte) {
  // The clipboard belongs to the application, so it is not deleted here.
  QClipboard* presse_papiers = QGuiApplication::clipboard();
  presse_papiers->clear();
  presse_papiers->setText(texte);
}

void NerioPro::afficher_historique_sidebar() {
  if (sidebar_ == nullptr) return;
  std::vector<std::pair<QString, QString>> boutons;
  for (const auto& [id, texte] : session_.conversations().boutons_sidebar())
    boutons.emplace_back(q(id), q(texte));
  sidebar_->afficher_historique(boutons);
}

// Only the session is changed here; this method draws nothing itself.
void NerioPro::nouvelle_conversation(bool afficher_message) {
  session_.nouvelle_conversation(afficher_message);
}

void NerioPro::ouvrir_conversation(const std::string& id) {
  session_.ouvrir_conversation(id);
}

// Passes on the result of ecrire_maintenant, so the caller can tell how the write went.
bool NerioPro::ecrire_historique() {
  return session_.conversations().ecrire_maintenant();
}

void NerioPro::_ecouter_historique() {
  // The writer speaks on its own thread; the session hears it on this one.
  QPointer<NerioPro> fenetre(this);
  // Each callback only copies its values and posts to the UI. session_ is touched inside the
  // posted closures, not on the writer's thread.
  ModeleConversations::Nouvelles n;
  n.fusion = [fenetre] { post_to_ui(fenetre, [fenetre] { fenetre->session_.historique_fusionne(); }); };
  n.coupe = [fenetre](std::size_t conversations, std::size_t messages) {
    post_to_ui(fenetre, [fenetre, conversations, messages] {
      fenetre->session_.historique_coupe(conversations, messages);
    });
  };
  n.copie_complete = [fenetre](const std::filesystem::path& copie, std::size_t conversations) {
    // The file name is turned into a string before posting, because copie is a reference that need
    // not outlive the callback. Only the name is kept, without its folder.
    post_to_ui(fenetre, [fenetre, c = utf8(copie.filename()), conversations] {
      fenetre->session_.historique_copie(c, conversations);
    });
  };
  session_.conversations().ecouter(std::move(n));
}

void NerioPro::_memoriser_message(const std::string& role, const std::string& texte) {
  session_.memoriser(role, texte);
}

}  // namespace nerio
