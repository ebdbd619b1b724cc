#pragma once
// The message bar under the feed: entry, send button, microphone button.
#include <QLineEdit>

#include "app/drawing/palette.h"
#include "app/drawing/widgets.h"

namespace nerio::app {

class InputBar : public Cadre {
  Q_OBJECT
 public:
  InputBar(const Palette& couleurs, QWidget* parent = nullptr);

  // Ready: "🎙" enabled. Capturing: "■" disabled.
  void set_capture(bool en_cours);

  QLineEdit* entry = nullptr;
  BoutonPlat* send_button = nullptr;
  BoutonPlat* micro_button = nullptr;

 signals:
  void envoyer();  // Return in the entry or the send button
  void micro();
};

}  // namespace nerio::app
