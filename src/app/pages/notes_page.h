#pragma once
// The notes page: the whole of notes.txt in an editable area, saved on demand.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/drawing/palette.h"
#include "app/drawing/widgets.h"
#include "app/model/activite.h"

namespace nerio::app {

inline const QString ECHEC_DOSSIER =
    QStringLiteral("❌ Impossible d'ouvrir le dossier : le gestionnaire de fichiers n'a pas pu être lancé.");

inline constexpr std::chrono::milliseconds DELAI_SAUVEGARDE_AUTO{800};  // pause in typing before a save

class PageNotes : public Cadre {
  Q_OBJECT
 public:
  PageNotes(const Palette& couleurs, std::filesystem::path fichier, QWidget* parent = nullptr);

  void charger_notes();  // replaces the area's content by the file's
  void sauver_notes();   // replaces the file by the area's content

  // On, the notes are saved once typing pauses for `delai` (no card unless the
  // save fails); off, only the button saves.
  void set_sauvegarde_auto(bool oui);
  QTimer* minuteur_sauvegarde() const { return minuteur_; }

  // The area's text as typed (the toolkit's plain text turns no-break spaces
  // into spaces, which would change the notes on every save).
  QString texte() const;

  QPlainTextEdit* notes_text() const { return notes_text_; }
  QPushButton* sauver_button() const { return sauver_button_; }
  QPushButton* dossier_button() const { return dossier_button_; }
  QLabel* statut() const { return statut_; }

 signals:
  void activite(const QString& emoji, const QString& titre, const QString& texte, Statut statut);
  void ouvrir_dossier();

 private:
  std::filesystem::path fichier_;
  void sauver(bool carte_si_reussie);

  bool non_sauve_ = false;  // the last save failed
  bool sauvegarde_auto_ = false;
  bool chargement_ = false;  // the file's text going in is no typing
  QTimer* minuteur_ = nullptr;
  QPlainTextEdit* notes_text_ = nullptr;
  QPushButton* sauver_button_ = nullptr;
  QPushButton* dossier_button_ = nullptr;
  QLabel* statut_ = nullptr;
};

}  // namespace nerio::app
