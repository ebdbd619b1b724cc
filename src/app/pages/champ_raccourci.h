#pragma once
// The settings page's field for the global push-to-talk key: a button that
// records the next combination pressed, one that removes it, and a line that
// says whether the key works and, when it cannot, why.
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include "app/drawing/palette.h"
#include "platform/raccourci_global.h"

class QKeyEvent;

namespace nerio::app {

// The settings' name of a Qt key ("Espace", "F9", "K"), or empty for a key a
// global combination cannot end with.
QString nom_touche(int touche_qt);

class ChampRaccourci : public QWidget {
  Q_OBJECT
 public:
  // `texte`: the combination stored in the settings ("" for none).
  ChampRaccourci(const Palette& couleurs, const QString& texte, QWidget* parent = nullptr);

  // What the window found when it tried the stored combination.
  void montrer_statut(const platform::StatutRaccourci& statut);
  bool enregistre() const { return enregistre_; }

 signals:
  void choisie(const QString& texte);  // "" for none
  // True while the next key is being recorded: the window lets go of the
  // global key meanwhile, or the key would never reach this field.
  void enregistrement(bool actif);

 protected:
  bool eventFilter(QObject* objet, QEvent* e) override;

 private:
  void commencer();
  void finir(const QString& choisi, bool change);
  void touche(QKeyEvent* e);

  Palette couleurs_;
  QPushButton* bouton_ = nullptr;
  QPushButton* effacer_ = nullptr;
  QLabel* statut_ = nullptr;
  QString texte_;
  bool enregistre_ = false;
};

}  // namespace nerio::app
