#pragma once
// The home page's feed: chat bubbles for the exchange, cards with a status
// badge for every other event. It holds every entry but builds widgets only
// for those in view and a margin around it; the others are only heights,
// measured once per width (an estimate from the text's length until then,
// replaced in slices between events), so a conversation of thousands of
// messages opens at the cost of a screenful.
#include <QScrollArea>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <vector>

#include "app/drawing/palette.h"
#include "app/feed/bulle.h"
#include "app/feed/activite.h"

namespace nerio::app {

class Feed : public QWidget {
  Q_OBJECT
 public:
  Feed(const Palette& couleurs, QWidget* parent = nullptr);

  // Shows `activites`, oldest first; the scroll position stays where it was.
  // When the list only lost entries at the front and gained some at the end
  // (the usual case: one entry added to a full feed), the entries kept keep
  // their measures; any other change starts again from the list.
  void afficher(const std::deque<Activite>& activites);
  void reconstruire(const std::deque<Activite>& activites);
  // The entry at `index` changed in place (a reply that grows): only its
  // block is built again. False when the feed does not show that entry there;
  // the caller then shows the whole list again.
  bool actualiser(std::size_t index, const Activite& a);

  // When on, a new entry brings the view to it if the view was at the end,
  // and a whole new list (a conversation opened) is shown from its end.
  void set_suivre_le_fil(bool suivre);
  bool suivre_le_fil() const { return suivre_; }

  std::size_t nombre() const { return entrees_.size(); }
  const Activite& entree(std::size_t i) const { return entrees_.at(i).activite; }
  // The widget drawing entry `i`; null while it is out of view.
  QWidget* bloc(std::size_t i) const { return entrees_.at(i).widget; }
  // Every entry measured at this width and every bubble built laid out
  // whole: nothing left to do between events.
  bool au_repos() const;
  // Whether the view shows the end of the list.
  bool a_la_fin() const;

 signals:
  void copier(const QString& texte);
  void parler(const QString& texte);
  // The button of the card titled `titre` was clicked.
  void action(const QString& titre);
  // One of the two buttons (0 the first, 1 the second) of the card of that id.
  void action_entree(std::uint64_t id, int bouton);

 protected:
  bool eventFilter(QObject* objet, QEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  struct Entree {
    Activite activite;
    int hauteur = 0;   // the row's, margins included
    int largeur = -1;  // the width `hauteur` was measured at; -1: an estimate
    QWidget* widget = nullptr;
  };
  // Gives the entries the visible width (held to what they ask), measures
  // those in view, keeps the entry at the top of the view in its place (or
  // the end in view when `vers_la_fin`), and builds the blocks in view.
  void ajuster(bool vers_la_fin = false);
  void estimer(Entree& e) const;
  void preparer_estimations();  // for the width the entries have now
  void mesurer(Entree& e);
  void positionner();
  void placer_blocs();
  void mesurer_le_reste();  // one slice of exact measures, then the next
  QWidget* construire(const Activite& a);
  QWidget* bulle(const Activite& a);
  QWidget* carte(const Activite& a);
  void oublier(Entree& e);

  const Palette& couleurs_;
  Bulle::Style styles_[2];  // the assistant's bubbles, the user's
  // What an estimate of a bubble's height needs, per side, at the width now.
  struct Estimation {
    int une_ligne = 0;  // a bubble of one line
    int interligne = 0;
    int source = 0;            // the room of a source line
    double par_caractere = 0;  // lines per character of text
  };
  Estimation estimations_[2];
  QScrollArea* zone_ = nullptr;
  QWidget* interieur_ = nullptr;
  std::deque<Entree> entrees_;
  std::vector<int> positions_;     // the top of every entry, then the total height
  bool positions_a_l_ecran_ = false;  // positions_ are where the entries are drawn
  std::vector<std::size_t> bati_;  // the entries built, in order
  std::size_t a_mesurer_ = 0;      // every entry before it is measured at this width
  int largeur_ = -1;
  bool suivre_ = false;
  QTimer mesure_;  // the next slice of exact measures
  bool en_ajustement_ = false;
};

}  // namespace nerio::app
