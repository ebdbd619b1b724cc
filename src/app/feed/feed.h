#pragma once
// The home page's feed: chat bubbles for the exchange, cards with a status
// badge for every other event. Redrawn whole from the list of entries.
#include <QScrollArea>
#include <QString>
#include <QWidget>
#include <deque>

#include "app/feed/activite.h"
#include "app/drawing/palette.h"

namespace nerio::app {

class Feed : public QWidget {
  Q_OBJECT
 public:
  Feed(const Palette& couleurs, QWidget* parent = nullptr);

  // Shows `activites`, oldest first; the scroll position stays where it was.
  // When the list only lost entries at the front and gained some at the end
  // (the usual case: one entry added to a full feed), only those blocks are
  // removed and built; any other change rebuilds every block.
  void afficher(const std::deque<Activite>& activites);
  void reconstruire(const std::deque<Activite>& activites);
  // The entry at `index` changed in place (a reply that grows): only its
  // block is rebuilt. False when the feed does not show that entry there;
  // the caller then shows the whole list again.
  bool actualiser(std::size_t index, const Activite& a);

  QScrollArea* activites_canvas = nullptr;
  QWidget* activites_inner = nullptr;

 signals:
  void copier(const QString& texte);
  void parler(const QString& texte);

 protected:
  bool eventFilter(QObject* objet, QEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  // Gives the inner frame the width the entries ask for, held to the visible
  // width, and the height they need at that width.
  void ajuster();
  QWidget* bulle(const Activite& a);
  QWidget* carte(const Activite& a);
  // Adds the block of `a` at the end of `contenu`'s layout; returns its widget.
  QWidget* ajouter_bloc(QWidget* contenu, const Activite& a);

  struct Bloc {
    Activite activite;
    QWidget* widget;
  };
  const Palette& couleurs_;
  QWidget* contenu_ = nullptr;
  std::deque<Bloc> blocs_;
};

}  // namespace nerio::app
