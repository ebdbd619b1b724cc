#include "app/pages/conversations_page.h"

#include <QVBoxLayout>

namespace nerio::app {

ConversationsPage::ConversationsPage(const Palette& c, QWidget* parent) : Cadre(c.bg, std::nullopt, parent) {
  setObjectName(QStringLiteral("page_conversations"));
  QVBoxLayout* l = colonne(this);
  placer(l, etiquette(QStringLiteral("💬 CONVERSATIONS"), c.gold, police(18, true)), QMargins(0, 20, 0, 20),
         Qt::AlignHCenter);
  nouvelle_button_ = new QPushButton(QStringLiteral("＋ Nouvelle conversation"));
  nouvelle_button_->setObjectName(QStringLiteral("nouvelle_conversation_button"));
  nouvelle_button_->setFont(police(10, true));
  nouvelle_button_->setCursor(Qt::PointingHandCursor);
  // An ordinary raised button, in the primary colour.
  nouvelle_button_->setStyleSheet(
      QStringLiteral("QPushButton { background: %1; color: %2; border: 2px outset %3; padding: 4px 10px; }"
                     "QPushButton:pressed { border-style: inset; background: %4; }")
          .arg(c.blue.name(), Palette::pure_white.name(), Palette::blue_edge.name(),
               Palette::blue_pressed.name()));
  connect(nouvelle_button_, &QPushButton::clicked, this, &ConversationsPage::nouvelle_demandee);
  placer(l, nouvelle_button_, QMargins(0, 8, 0, 8), Qt::AlignHCenter);
  placer(l, etiquette(QStringLiteral("Historique des conversations avec Nerio"), c.gray, police(11)),
         QMargins(), Qt::AlignHCenter);
  l->addStretch(1);
}

}  // namespace nerio::app
