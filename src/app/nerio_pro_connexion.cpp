// Google sign-in as the rest of the window sees it: whether one is stored, and
// the welcome dialog that offers one.
#include <QDialog>
#include <system_error>

#include "app/nerio_pro.h"

namespace nerio {

bool NerioPro::connexion_google_enregistree() const {
  std::error_code ec;
  return std::filesystem::exists(services_.chemins.private_dir / "google_token.json", ec);
}

void NerioPro::afficher_connexion_demarrage() {
  if (login_popup != nullptr) {
    login_popup->raise();
    return;
  }
  auto* dialogue = new QDialog(this);
  dialogue->setObjectName(QStringLiteral("login_popup"));
  dialogue->setWindowTitle(QStringLiteral("Bienvenue dans Neria"));
  dialogue->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialogue, &QObject::destroyed, this, [this] { login_popup = nullptr; });
  login_popup = dialogue;
  dialogue->open();
}

}  // namespace nerio
