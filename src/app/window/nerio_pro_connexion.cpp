// The Google sign-in of the window: the welcome dialog, starting a flow, and
// its outcome. The flow itself runs in the core on a background thread.
#include <QApplication>
#include <filesystem>

#include "app/systeme/lanceur.h"
#include "app/systeme/ui_post.h"
#include "app/window/nerio_pro.h"
#include "auth/token_store.h"
#include "core/console.h"

namespace nerio {

using namespace app;

namespace {

// A dialog the user has closed counts as absent, even before Qt deletes it.
bool ouvert(const QPointer<DialogueConnexion>& d) {
  return d && d->isVisible();
}

}  // namespace

bool NerioPro::est_connecte() const {
  return session_.connecte();
}

void NerioPro::_suivre_dialogue() {
  // Closed by the user, even before Qt deletes it.
  if (!ouvert(login_popup_)) session_.dialogue_ferme();
}

void NerioPro::afficher_connexion_demarrage() {
  _suivre_dialogue();
  if (!session_.accueil_connexion_attendu()) return;
  auto* dialogue = new DialogueConnexion(couleurs_, google_button_photo_, this,
                                         !settings().lire(reglage<bool>("proposer_connexion")));
  connect(dialogue, &DialogueConnexion::connexion_demandee, this, &NerioPro::ouvrir_connexion_google);
  connect(dialogue, &DialogueConnexion::ne_plus_proposer_change, this,
          [this](bool coche) { settings().modifier_config("proposer_connexion", Valeur(!coche)); });
  connect(dialogue, &QDialog::finished, this, [this] { session_.dialogue_ferme(); });
  login_popup_ = dialogue;
  login_status_ = dialogue->login_status();
  session_.dialogue_ouvert();
  // While another program's window has the focus (none of ours is active),
  // the dialog appears without taking it; the user comes to it.
  const bool a_nous = QApplication::activeWindow() != nullptr;
  dialogue->setAttribute(Qt::WA_ShowWithoutActivating, !a_nous);
  // A modal dialog is given the focus as it appears, whatever holds it.
  if (!a_nous) dialogue->setWindowModality(Qt::NonModal);
  dialogue->show();
  if (a_nous) {
    dialogue->raise();
    dialogue->activateWindow();
  }
}

void NerioPro::ouvrir_connexion_google() {
  _suivre_dialogue();
  const std::filesystem::path client = services_.chemins.private_dir / auth::GOOGLE_CLIENT_FILE;
  std::error_code ec;
  if (!session_.commencer_connexion(std::filesystem::exists(client, ec))) return;
  auth::OptionsConnexion options;
  options.fichier_client = client;
  options.fichier_jeton = services_.chemins.private_dir / auth::GOOGLE_TOKEN_FILE;
  if (services_.ouvrir_url) {
    options.ouvrir_navigateur = [o = services_.ouvrir_url](const std::string& page) { return o(page).ok; };
  }
  lanceur_de_fond().lancer("Connexion Google",
                           [fenetre = QPointer<NerioPro>(this), options = std::move(options)]() mutable {
                             _connexion_google_worker(fenetre, std::move(options));
                           });
}

// Runs on the background thread. The detail goes to the console, while the user sees only the
// message, through the UI thread.
void NerioPro::_connexion_google_worker(QPointer<NerioPro> fenetre, auth::OptionsConnexion options) {
  const auth::IssueConnexion issue = auth::connecter_google(options);
  if (issue.reussie) {
    post_to_ui(fenetre, [fenetre] { fenetre->_connexion_google_ok(); });
    return;
  }
  console_ligne("Connexion Google : " + issue.detail);
  if (issue.remplacee) return;  // the newer flow speaks for itself
  post_to_ui(fenetre, [fenetre, message = QString::fromStdString(issue.message)] {
    fenetre->_connexion_google_erreur(message);
  });
}

void NerioPro::_connexion_google_ok() {
  session_.connexion_reussie();
}

void NerioPro::_connexion_google_erreur(const QString& message) {
  _suivre_dialogue();
  session_.connexion_echouee(message);
}

void NerioPro::_dessiner_connexion() {
  const Connexion& c = session_.connexion();
  if (sidebar_ != nullptr) sidebar_->google_button()->setEnabled(c.bouton_actif);
  if (!c.dialogue) {
    // Signed in: the dialog goes. One the user closed deletes itself, its
    // pointers following.
    if (ouvert(login_popup_)) {
      login_popup_->close();
      login_popup_ = nullptr;
      login_status_ = nullptr;
    }
    return;
  }
  if (!ouvert(login_popup_) || c.statut == StatutConnexion::securise) return;  // drawn so when made
  login_popup_->set_status(session_.texte_connexion(),
                           c.statut == StatutConnexion::navigateur ? couleurs_.blue : couleurs_.red);
}

}  // namespace nerio
