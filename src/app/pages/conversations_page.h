#pragma once
// The conversations page: the button that starts a conversation, a search
// box, and every stored conversation newest first (title, date, number of
// messages); while the box holds words, only the conversations where a
// message holds them all, each with that message's line. A click opens one.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <string>
#include <vector>

#include "app/drawing/palette.h"
#include "app/drawing/widgets.h"
#include "app/model/history.h"
#include "app/model/recherche_conversations.h"

namespace nerio::app {

class ConversationsPage : public Cadre {
  Q_OBJECT
 public:
  ConversationsPage(const Palette& couleurs, QWidget* parent = nullptr);
  QPushButton* nouvelle_button() const { return nouvelle_button_; }
  QLineEdit* recherche() const { return recherche_; }
  QListWidget* liste() const { return liste_; }

  // The history changed (or is shown for the first time): indexed again,
  // the list or the results redrawn. `conversations` must outlive the page
  // or be given again.
  void afficher(const std::vector<historique::Conversation>& conversations);
  // The same, deferred until the page is next shown when it is hidden: a
  // stored message must not fold the whole history again each time.
  void historique_change(const std::vector<historique::Conversation>& conversations);

 protected:
  void showEvent(QShowEvent* e) override;

 public:
 signals:
  void nouvelle_demandee();
  void ouverture_demandee(const QString& id);

 private:
  void _remplir();

  QPushButton* nouvelle_button_ = nullptr;
  QLineEdit* recherche_ = nullptr;
  QListWidget* liste_ = nullptr;
  QLabel* resume_ = nullptr;
  const std::vector<historique::Conversation>* conversations_ = nullptr;
  bool perime_ = false;
  historique::IndexConversations index_;
};

}  // namespace nerio::app
