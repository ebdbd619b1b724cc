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

  QLineEdit* entry() const { return entry_; }
  BoutonPlat* send_button() const { return send_button_; }
  BoutonPlat* micro_button() const { return micro_button_; }

 signals:
  void envoyer();  // Return in the entry or the send button
  void micro();

 private:
  QLineEdit* entry_ = nullptr;
  BoutonPlat* send_button_ = nullptr;
  BoutonPlat* micro_button_ = nullptr;
};

}  // namespace nerio::app
