#pragma once
// The window "Inscrire un restaurant": a name, a category, an optional photo of
// the menu, and the button that registers them through the store. Not modal;
// several may be open at once, each with its own inputs.
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QVBoxLayout>
#include <filesystem>

#include "app/drawing/palette.h"
#include "app/drawing/widgets.h"
#include "app/model/activite.h"
#include "services/restaurants.h"

namespace nerio::app {

inline constexpr const char* TEXTE_SANS_PHOTO = "Aucune photo sélectionnée";

class FenetreInscription : public QWidget {
  Q_OBJECT
 public:
  // A window of its own kept above `principale`; it deletes itself when closed.
  FenetreInscription(const Palette& couleurs, RestaurantStore& store, std::filesystem::path dossier_menus,
                     QWidget* principale);

  // Opens the file dialog (without waiting for it); a cancelled dialog changes nothing.
  void choisir_menu();
  // Copies the photo under a free name, registers, reports in the feed; closes
  // the window on success.
  void enregistrer();

  const std::filesystem::path& chemin_photo() const { return chemin_photo_; }
  QString texte_photo() const;  // what the photo label shows
  QFileDialog* dialogue_fichier() const { return dialogue_; }

  QLineEdit* nom_entry() const { return nom_entry_; }
  QComboBox* categorie_combo() const { return categorie_combo_; }
  BoutonPlat* choisir_button() const { return choisir_button_; }
  BoutonPlat* creer_button() const { return creer_button_; }

 signals:
  void activite(const QString& emoji, const QString& titre, const QString& texte, Statut statut);
  void inscrit();  // a registration was accepted and saved

 private:
  void _photo_choisie(const QString& chemin);
  void _montrer_photo(const QString& texte);
  void _dire_statut(const QString& texte);

  const Palette& couleurs_;
  RestaurantStore& store_;
  std::filesystem::path dossier_menus_;
  std::filesystem::path chemin_photo_;
  QVBoxLayout* zone_photo_ = nullptr;
  QLabel* statut_ = nullptr;
  QPointer<QFileDialog> dialogue_;
  QLineEdit* nom_entry_ = nullptr;
  QComboBox* categorie_combo_ = nullptr;
  BoutonPlat* choisir_button_ = nullptr;
  BoutonPlat* creer_button_ = nullptr;
};

}  // namespace nerio::app
