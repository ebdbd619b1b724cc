#pragma once
// The welcome dialog "Bienvenue dans Neria": a purple band, an invitation to
// connect a Google account, the Google button, a status line and "Continuer
// plus tard". Modal for the whole application, kept above the main window,
// destroyed when closed.
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <optional>

#include "app/drawing/palette.h"
#include "app/drawing/widgets.h"

namespace nerio::app {

class DialogueConnexion : public QDialog {
  Q_OBJECT
 public:
  // `photo_google`: the sign-in picture, or nothing for the button's text.
  // `ne_plus_proposer`: the state of the box "Ne plus proposer au démarrage".
  DialogueConnexion(const Palette& couleurs, const std::optional<QImage>& photo_google, QWidget* parent,
                    bool ne_plus_proposer = false);

  // Replaces the status line's text and colour.
  void set_status(const QString& texte, QColor couleur);

  QLabel* login_status() const { return login_status_; }
  BoutonPlat* google_button() const { return google_button_; }
  BoutonPlat* plus_tard() const { return plus_tard_; }
  QCheckBox* ne_plus_proposer() const { return ne_plus_proposer_; }

 signals:
  void connexion_demandee();
  // The user ticked or cleared "Ne plus proposer au démarrage".
  void ne_plus_proposer_change(bool coche);

 private:
  QLabel* login_status_ = nullptr;
  BoutonPlat* google_button_ = nullptr;
  BoutonPlat* plus_tard_ = nullptr;
  QCheckBox* ne_plus_proposer_ = nullptr;
};

}  // namespace nerio::app
