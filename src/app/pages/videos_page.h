#pragma once
// The videos page: three fixed lines and the button that opens Runway ML.
#include <QPushButton>

#include "app/palette.h"
#include "app/widgets.h"

namespace nerio::app {

inline constexpr const char* ADRESSE_RUNWAY = "https://runwayml.com/";

class PageVideos : public Cadre {
  Q_OBJECT
 public:
  explicit PageVideos(const Palette& couleurs, QWidget* parent = nullptr);
  QPushButton* runway_button = nullptr;

 signals:
  void ouvrir_url(const QString& adresse);
};

}  // namespace nerio::app
