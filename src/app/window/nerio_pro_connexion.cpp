// The Google sign-in of the window: the welcome dialog, starting a flow, and
// its outcome. The flow itself runs in the core on a background thread.
#include <filesystem>

#include "app/window/lanceur.h"
#include "app/window/nerio_pro.h"
#include "app/window/ui_post.h"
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

// Looks at the token file on each call and keeps no state here, so a sign-in that has just
// finished counts at once.
bool NerioPro::est_connecte() const {
  return auth::jeton_present(services_.chemins.private_dir / auth::GOOGLE_TOKEN_FILE);
}

void NerioPro::afficher_connexion_demarrage() {
  // Also reached from ouvrir_inscription_restaurant, so a dialogue already on screen must not get
  // a second one on top.
  if (est_connecte() || ouvert(login_popup_)) return;
  auto* dialogue = new DialogueConnexion(couleurs_, google_button_photo_, this);
  connect(dialogue, &DialogueConnexion::connexion_demandee, this, &NerioPro::ouvrir_connexion_google);
  login_popup_ = dialogue;
  // Belongs with this dialogue: _connexion_google_ok clears both pointers together, and
  // _connexion_google_erreur uses it only while the dialogue is open.
  login_status_ = dialogue->login_status();
  dialogue->show();
  dialogue->raise();
  dialogue->activateWindow();
}

void NerioPro::ouvrir_connexion_google() {
  const std::filesystem::path client = services_.chemins.private_dir / auth::GOOGLE_CLIENT_FILE;
  std::error_code ec;
  // With the error code, a failed lookup gives false instead of throwing, and is reported like a
  // missing file.
  if (!std::filesystem::exists(client, ec)) {
    if (ouvert(login_popup_))
      login_popup_->set_status(QStringLiteral("⚠️ Configuration Google manquante"), couleurs_.red);
    return;
  }
  // Stays disabled while the flow runs; _connexion_google_ok and _connexion_google_erreur enable
  // it again, so an outcome must reach one of them.
  sidebar_->google_button()->setEnabled(false);
  if (ouvert(login_popup_))
    login_popup_->set_status(QStringLiteral("🌐 Termine la connexion dans ton navigateur..."), couleurs_.blue);
  auth::OptionsConnexion options;
  options.fichier_client = client;
  options.fichier_jeton = services_.chemins.private_dir / auth::GOOGLE_TOKEN_FILE;
  if (services_.ouvrir_url) {
    options.ouvrir_navigateur = [o = services_.ouvrir_url](const std::string& page) { return o(page).ok; };
  }
  // The lambda is mutable so that options can really be moved into the worker; in a const one,
  // std::move would end in a copy.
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
  sidebar_->google_button()->setEnabled(true);
  if (login_popup_) login_popup_->close();
  // With both pointers dropped, a later afficher_connexion_demarrage builds a new dialogue.
  login_popup_ = nullptr;
  login_status_ = nullptr;
}

// The message goes to the dialogue if it is still open; otherwise it becomes a card in the feed,
// so closing the dialogue does not hide the failure.
void NerioPro::_connexion_google_erreur(const QString& message) {
  sidebar_->google_button()->setEnabled(true);
  if (ouvert(login_popup_) && login_status_) {
    login_popup_->set_status(QStringLiteral("⚠️ ") + message, couleurs_.red);
  } else {
    ajouter_carte(QStringLiteral("⚠️"), QStringLiteral("Connexion"), message, Statut::erreur);
  }
}

}  // namespace nerio
