#pragma once
// The automation page: three fixed lines, no control.
#include "app/drawing/palette.h"
#include "app/drawing/widgets.h"

namespace nerio::app {

class PageAutomatisation : public Cadre {
  Q_OBJECT
 public:
  explicit PageAutomatisation(const Palette& couleurs, QWidget* parent = nullptr);
};

}  // namespace nerio::app
