#pragma once
// The security page: a status line and the scan button.
#include <QLabel>
#include <QPushButton>
#include <chrono>

#include "app/activite.h"
#include "app/palette.h"
#include "app/widgets.h"

namespace nerio::app {

class PageSecurite : public Cadre {
  Q_OBJECT
 public:
  PageSecurite(const Palette& couleurs, QWidget* parent = nullptr);

  // Shows the scan in progress, then the all-clear and its feed entry two
  // seconds later, from a background thread.
  void scan_sec();

  QLabel* sec_label = nullptr;
  QPushButton* scan_button = nullptr;

 signals:
  void activite(const QString& emoji, const QString& titre, const QString& texte, Statut statut);

 private:
  Palette couleurs_;
};

inline constexpr std::chrono::seconds DUREE_SCAN{2};

}  // namespace nerio::app
