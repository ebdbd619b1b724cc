#pragma once
// The conversations page: a title, the button that starts a conversation and
// a caption. The list itself is the sidebar's.
#include <QPushButton>

#include "app/drawing/palette.h"
#include "app/drawing/widgets.h"

namespace nerio::app {

class ConversationsPage : public Cadre {
  Q_OBJECT
 public:
  ConversationsPage(const Palette& couleurs, QWidget* parent = nullptr);
  QPushButton* nouvelle_button() const { return nouvelle_button_; }

 signals:
  void nouvelle_demandee();

 private:
  QPushButton* nouvelle_button_ = nullptr;
};

}  // namespace nerio::app
