#pragma once
// Sections of the settings page for choices added after the first ones: how
// the feed and the dates read, and the two folders "sauvegarde" copies between.
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <string>

#include "app/drawing/palette.h"
#include "app/drawing/widgets.h"
#include "core/settings.h"

namespace nerio::app {

// "📰 FIL ET DATES": `suivre_le_fil` and `dates_francaises`, each a check box
// named after its key.
class SectionFilEtDates : public Cadre {
  Q_OBJECT
 public:
  SectionFilEtDates(const Palette& c, Settings& settings, QWidget* parent = nullptr);
};

// "💾 SAUVEGARDE": for each folder, an entry holding it (empty: the platform's
// own, shown greyed) and a button that opens a folder chooser. The entry's
// text is stored when editing ends; a chosen folder at once.
class SectionSauvegarde : public Cadre {
  Q_OBJECT
 public:
  SectionSauvegarde(const Palette& c, Settings& settings, QWidget* parent = nullptr);

  // The chooser open for `cle`, or nullptr.
  QFileDialog* dialogue_dossier() const { return dialogue_; }

 private:
  void _rangee(QVBoxLayout* l, const QString& libelle, const std::string& cle, const std::string& defaut);
  void _choisir(QLineEdit* entree, const std::string& cle);
  void _ecrire(QLineEdit* entree, const std::string& cle);

  Palette couleurs_;
  Settings& settings_;
  QPointer<QFileDialog> dialogue_;
};

}  // namespace nerio::app
