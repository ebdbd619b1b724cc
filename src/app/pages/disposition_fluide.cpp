/*
 * Places items from left to right and starts a new line when the next one does not fit.
 * _disposer() serves both the height query and the real placement, so the height announced matches
 * the lines drawn. The layout owns the items in elements_ and deletes them when destroyed.
 */
#include "app/pages/disposition_fluide.h"

#include <QWidget>
#include <algorithm>

namespace nerio::app {

DispositionFluide::DispositionFluide(int marge, QWidget* parent) : QLayout(parent), marge_(marge) {
  setContentsMargins(0, 0, 0, 0);
}

DispositionFluide::~DispositionFluide() {
  while (QLayoutItem* e = takeAt(0)) delete e;
}

void DispositionFluide::addItem(QLayoutItem* item) {
  elements_.append(item);
}

QLayoutItem* DispositionFluide::itemAt(int index) const {
  // Qt walks a layout until it gets null, so an index out of range must return null rather than
  // fail.
  return index >= 0 && index < elements_.size() ? elements_.at(index) : nullptr;
}

QLayoutItem* DispositionFluide::takeAt(int index) {
  return index >= 0 && index < elements_.size() ? elements_.takeAt(index) : nullptr;
}

int DispositionFluide::heightForWidth(int largeur) const {
  return _disposer(QRect(0, 0, largeur, 0), false);
}

QSize DispositionFluide::sizeHint() const {
  // Everything on one line.
  int largeur = 0;
  int hauteur = 0;
  for (const QLayoutItem* e : elements_) {
    const QSize t = e->sizeHint();
    largeur += t.width() + 2 * marge_;
    hauteur = std::max(hauteur, t.height() + 2 * marge_);
  }
  const QMargins m = contentsMargins();
  return {largeur + m.left() + m.right(), hauteur + m.top() + m.bottom()};
}

QSize DispositionFluide::minimumSize() const {
  // The widest single widget; the height comes from heightForWidth.
  QSize s;
  for (const QLayoutItem* e : elements_) s = s.expandedTo(e->minimumSize() + QSize(2 * marge_, 2 * marge_));
  const QMargins m = contentsMargins();
  return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void DispositionFluide::setGeometry(const QRect& zone) {
  // The base class records the rectangle that geometry() returns.
  QLayout::setGeometry(zone);
  _disposer(zone, true);
}

int DispositionFluide::_disposer(const QRect& zone, bool appliquer) const {
  const QRect utile = zone.marginsRemoved(contentsMargins());
  int x = utile.x();
  int y = utile.y();
  int hauteur_ligne = 0;
  for (QLayoutItem* e : elements_) {
    if (e->widget() != nullptr && e->widget()->isHidden()) continue;
    const QSize t = e->sizeHint();
    const int largeur = t.width() + 2 * marge_;
    // The first test keeps an item wider than the zone on the current line when it is the first
    // there, avoiding an empty line. QRect::right() is x + width - 1, hence the + 1. In a zone 100
    // wide with a margin of 5, items 40 wide take 50 each: two fit exactly, the third wraps.
    if (x > utile.x() && x + largeur > utile.right() + 1) {
      x = utile.x();
      y += hauteur_ligne;
      hauteur_ligne = 0;
    }
    if (appliquer) e->setGeometry(QRect(QPoint(x + marge_, y + marge_), t));
    x += largeur;
    hauteur_ligne = std::max(hauteur_ligne, t.height() + 2 * marge_);
  }
  const QMargins m = contentsMargins();
  return y + hauteur_ligne - utile.y() + m.top() + m.bottom();
}

}  // namespace nerio::app
