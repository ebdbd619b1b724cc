#include "app/window/input_bar.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleHints>
#include <QTimer>
#include <algorithm>

namespace nerio::app {
namespace {

// Qt paints a line entry's insertion cursor in the text colour. To give it a
// colour of its own, the toolkit's cursor is made zero wide and this entry
// draws its own over it, blinking at the desktop's rate.
class SansCurseur : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric m, const QStyleOption* option, const QWidget* w) const override {
    if (m == PM_TextCursorWidth) return 0;
    return QProxyStyle::pixelMetric(m, option, w);
  }
};

class Saisie : public QLineEdit {
 public:
  explicit Saisie(QColor curseur) : couleur_(curseur) {
    auto* style = new SansCurseur;
    style->setParent(this);
    setStyle(style);
    const int periode = QGuiApplication::styleHints()->cursorFlashTime();
    clignote_.setInterval(std::max(1, periode / 2));
    clignote_actif_ = periode > 0;
    connect(&clignote_, &QTimer::timeout, this, [this] {
      visible_ = !visible_;
      update();
    });
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] { reveiller(); });
    connect(this, &QLineEdit::textChanged, this, [this] { reveiller(); });
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QLineEdit::paintEvent(e);
    if (!hasFocus() || !visible_ || isReadOnly()) return;
    // With a zero-wide cursor Qt's rectangle starts 5 pixels left of it.
    const QRect r = cursorRect();
    QPainter p(this);
    p.fillRect(QRect(r.left() + 5, r.top(), 1, std::max(1, r.height() - 1)), couleur_);
  }
  void focusInEvent(QFocusEvent* e) override {
    QLineEdit::focusInEvent(e);
    reveiller();
  }
  void focusOutEvent(QFocusEvent* e) override {
    clignote_.stop();
    QLineEdit::focusOutEvent(e);
  }

 private:
  // Solid right after typing or moving, as a toolkit cursor is.
  void reveiller() {
    visible_ = true;
    if (clignote_actif_ && hasFocus()) clignote_.start();
    update();
  }

  QColor couleur_;
  QTimer clignote_;
  bool clignote_actif_ = true;
  bool visible_ = true;
};

}  // namespace

InputBar::InputBar(const Palette& c, QWidget* parent) : Cadre(Palette::dark_card, Palette::steel, parent) {
  setObjectName(QStringLiteral("barre_saisie"));
  QHBoxLayout* l = rangee(this, QMargins(8, 7, 8, 7));

  entry_ = new Saisie(Palette::cyan);
  entry_->setObjectName(QStringLiteral("entry"));
  entry_->setFrame(false);
  entry_->setFont(police(13));
  QPalette pal = entry_->palette();
  pal.setColor(QPalette::Base, Palette::dark_card);
  pal.setColor(QPalette::Text, Palette::entry_text);
  pal.setColor(QPalette::Highlight, Palette::cyan);
  pal.setColor(QPalette::HighlightedText, Palette::dark_card);
  entry_->setPalette(pal);
  auto* case_entry = new QHBoxLayout;
  case_entry->setContentsMargins(16, 12, 10, 12);
  case_entry->addWidget(entry_);
  l->addLayout(case_entry, 1);
  connect(entry_, &QLineEdit::returnPressed, this, &InputBar::envoyer);

  send_button_ =
      new BoutonPlat(QStringLiteral("↑"),
                     StyleBouton{c.blue, Palette::pure_white, Palette::blue_pressed, Palette::pure_white,
                                 police(14, true), QMargins(8, 0, 8, 0), std::nullopt});
  send_button_->setObjectName(QStringLiteral("send_button"));
  send_button_->setCursor(Qt::PointingHandCursor);
  connect(send_button_, &QAbstractButton::clicked, this, &InputBar::envoyer);
  auto* case_send = new QHBoxLayout;
  case_send->setContentsMargins(2, 5, 8, 5);
  case_send->addWidget(send_button_);
  l->addLayout(case_send);

  micro_button_ = new BoutonPlat(
      QStringLiteral("🎙"),
      StyleBouton{Palette::button_bg, Palette::cyan, Palette::button_pressed, Palette::cyan,
                  police(14, false, QStringLiteral("Segoe UI Emoji")), QMargins(4, 3, 4, 3), std::nullopt});
  micro_button_->setObjectName(QStringLiteral("micro_button"));
  // As wide for "■" as for "🎙": the send button beside it stays in place.
  micro_button_->setText(QStringLiteral("■"));
  const QSize carre = micro_button_->sizeHint();
  micro_button_->setText(QStringLiteral("🎙"));
  micro_button_->setFixedSize(micro_button_->sizeHint().expandedTo(carre));
  micro_button_->setCursor(Qt::PointingHandCursor);
  connect(micro_button_, &QAbstractButton::clicked, this, &InputBar::micro);
  auto* case_micro = new QHBoxLayout;
  case_micro->setContentsMargins(2, 5, 5, 5);
  case_micro->addWidget(micro_button_);
  l->addLayout(case_micro);
}

void InputBar::set_capture(bool en_cours) {
  micro_button_->setText(en_cours ? QStringLiteral("■") : QStringLiteral("🎙"));
  micro_button_->setEnabled(!en_cours);
}

}  // namespace nerio::app
