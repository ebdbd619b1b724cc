#pragma once
// The videos page: three fixed lines and the button that opens Runway ML.
#include <QLabel>
#include <QPushButton>

#include "app/drawing/palette.h"
#include "app/drawing/widgets.h"

namespace nerio::app {

inline constexpr const char* ADRESSE_RUNWAY = "https://runwayml.com/";
inline const QString ECHEC_RUNWAY =
    QStringLiteral("❌ Impossible d'ouvrir Runway ML : le navigateur n'a pas pu être lancé.");

class PageVideos : public Cadre {
  Q_OBJECT
 public:
  explicit PageVideos(const Palette& couleurs, QWidget* parent = nullptr);
  QPushButton* runway_button() const { return runway_button_; }
  QLabel* statut() const { return statut_; }

 signals:
  void ouvrir_url(const QString& adresse);

 private:
  QPushButton* runway_button_ = nullptr;
  QLabel* statut_ = nullptr;
};

}  // namespace nerio::app
