#pragma once
// The security page: a status line and the scan button.
#include <QLabel>
#include <QPushButton>
#include <chrono>

#include "app/drawing/palette.h"
#include "app/drawing/widgets.h"
#include "app/model/activite.h"

namespace nerio::app {

inline constexpr std::chrono::seconds DUREE_SCAN{2};

class PageSecurite : public Cadre {
  Q_OBJECT
 public:
  PageSecurite(const Palette& couleurs, QWidget* parent = nullptr);

  // Shows the scan in progress, then the all-clear and its feed entry
  // duree_scan() later.
  void scan_sec();

  std::chrono::milliseconds duree_scan() const { return duree_scan_; }
  void set_duree_scan(std::chrono::milliseconds d) { duree_scan_ = d; }

  QLabel* sec_label() const { return sec_label_; }
  QPushButton* scan_button() const { return scan_button_; }

 signals:
  void activite(const QString& emoji, const QString& titre, const QString& texte, Statut statut);

 private:
  Palette couleurs_;
  std::chrono::milliseconds duree_scan_ = DUREE_SCAN;
  QLabel* sec_label_ = nullptr;
  QPushButton* scan_button_ = nullptr;
};

}  // namespace nerio::app
