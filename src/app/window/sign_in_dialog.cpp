#include "app/window/sign_in_dialog.h"

#include <QVBoxLayout>

namespace nerio::app {

DialogueConnexion::DialogueConnexion(const Palette& c, const std::optional<QImage>& photo_google,
                                     QWidget* parent, bool ne_plus_proposer)
    : QDialog(parent) {
  setObjectName(QStringLiteral("login_popup"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Bienvenue dans Neria"));
  setFixedSize(520, 590);
  setModal(true);  // application-wide: the dialog takes all input while open
  setWindowModality(Qt::ApplicationModal);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, c.bg);
  setPalette(pal);
  setAutoFillBackground(true);
  QVBoxLayout* l = colonne(this);

  auto* bande = new Cadre(c.purple);
  bande->setObjectName(QStringLiteral("login_bande"));
  QVBoxLayout* bl = colonne(bande, QMargins(34, 30, 34, 30));
  auto* titre = etiquette(QStringLiteral("⚡  NERIA  ✨"), Palette::pure_white, police(25, true));
  placer(bl, titre, QMargins(), Qt::AlignHCenter);
  placer(bl,
         etiquette(QStringLiteral("Ton assistant IA, partout avec toi"), Palette::lilac_white, police(11)),
         QMargins(0, 8, 0, 0), Qt::AlignHCenter);
  l->addWidget(bande);

  auto* contenu = new Cadre(c.bg);
  contenu->setObjectName(QStringLiteral("login_contenu"));
  QVBoxLayout* cl = colonne(contenu, QMargins(46, 30, 46, 30));
  placer(cl, etiquette(QStringLiteral("👋  Bienvenue !"), c.white, police(19, true)), QMargins(),
         Qt::AlignHCenter);
  auto* invitation = etiquette(QStringLiteral("Connecte ton compte Google pour retrouver tes conversations\n"
                                              "et tes préférences, en toute sécurité."),
                               c.gray, police(10));
  invitation->setAlignment(Qt::AlignCenter);
  invitation->setObjectName(QStringLiteral("login_invitation"));
  placer(cl, invitation, QMargins(0, 12, 0, 24), Qt::AlignHCenter);

  google_button_ = new BoutonPlat(
      QStringLiteral("Continuer avec Google"),
      StyleBouton{Palette::pure_white, Palette::google_text, Palette::google_pressed, Palette::google_text,
                  police(10, true), QMargins(6, 4, 6, 4), Palette::google_outline});
  google_button_->setObjectName(QStringLiteral("login_google_button"));
  google_button_->setCursor(Qt::PointingHandCursor);
  if (photo_google) {
    google_button_->set_image(*photo_google);
    google_button_->setText(QString());
  }
  connect(google_button_, &QAbstractButton::clicked, this, &DialogueConnexion::connexion_demandee);
  placer(cl, google_button_, QMargins(), Qt::AlignHCenter);

  login_status_ = etiquette(QString(), c.white, police(9));
  login_status_->setObjectName(QStringLiteral("login_status"));
  login_status_->setAlignment(Qt::AlignCenter);
  set_status(QStringLiteral("🔒 Connexion sécurisée par Google"), Palette::signin_green);
  placer(cl, login_status_, QMargins(0, 18, 0, 4), Qt::AlignHCenter);
  placer(cl, etiquette(QStringLiteral("Neria ne voit jamais ton mot de passe Google."), c.gray, police(8)),
         QMargins(), Qt::AlignHCenter);

  QFont souligne = police(9);
  souligne.setUnderline(true);
  plus_tard_ = new BoutonPlat(QStringLiteral("Continuer plus tard"),
                              StyleBouton{c.bg, Palette::lavender, Palette::later_pressed, Palette::lavender,
                                          souligne, QMargins(4, 2, 4, 2), std::nullopt});
  plus_tard_->setObjectName(QStringLiteral("login_plus_tard"));
  plus_tard_->setCursor(Qt::PointingHandCursor);
  connect(plus_tard_, &QAbstractButton::clicked, this, &QDialog::close);
  placer(cl, plus_tard_, QMargins(0, 24, 0, 0), Qt::AlignHCenter);
  ne_plus_proposer_ = new QCheckBox(QStringLiteral("Ne plus proposer au démarrage"));
  ne_plus_proposer_->setObjectName(QStringLiteral("login_ne_plus_proposer"));
  ne_plus_proposer_->setFont(police(9));
  ne_plus_proposer_->setChecked(ne_plus_proposer);
  ne_plus_proposer_->setCursor(Qt::PointingHandCursor);
  QPalette pc = ne_plus_proposer_->palette();
  pc.setColor(QPalette::WindowText, c.gray);
  ne_plus_proposer_->setPalette(pc);
  // clicked comes from the user only.
  connect(ne_plus_proposer_, &QCheckBox::clicked, this, &DialogueConnexion::ne_plus_proposer_change);
  placer(cl, ne_plus_proposer_, QMargins(0, 14, 0, 0), Qt::AlignHCenter);
  cl->addStretch();
  l->addWidget(contenu, 1);
}

void DialogueConnexion::set_status(const QString& texte, QColor couleur) {
  login_status_->setText(texte);
  colorer(login_status_, couleur);
}

}  // namespace nerio::app
