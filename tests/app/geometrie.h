#pragma once
// Where widgets are drawn, for the window's tests: rectangles in a common
// ancestor's coordinates, and whether a label's text fits the room it has.
#include <QFontMetrics>
#include <QLabel>
#include <QRect>
#include <QString>
#include <QWidget>

namespace nerio::test {

// `w`'s rectangle in `ancetre`'s coordinates.
inline QRect rect_dans(const QWidget* w, const QWidget* ancetre) {
  return QRect(w->mapTo(ancetre, QPoint(0, 0)), w->size());
}

// What a label needs to show its whole text at its current width.
inline QSize taille_utile(const QLabel* l) {
  const QFontMetrics fm(l->font());
  const QRect zone = l->contentsRect();
  // Vertical centring in a tall rectangle would round the height up.
  const int drapeaux = int(l->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
  if (l->wordWrap()) {
    return fm.boundingRect(QRect(0, 0, zone.width(), 100000), Qt::TextWordWrap | drapeaux, l->text()).size();
  }
  return fm.boundingRect(QRect(0, 0, 100000, 100000), drapeaux, l->text()).size();
}

// Empty when the label shows all its text, else what is cut.
inline QString coupe(const QLabel* l) {
  const QSize utile = taille_utile(l);
  const QRect zone = l->contentsRect();
  QString s;
  if (utile.width() > zone.width())
    s += QStringLiteral("largeur %1 < %2 ").arg(zone.width()).arg(utile.width());
  if (utile.height() > zone.height())
    s += QStringLiteral("hauteur %1 < %2 ").arg(zone.height()).arg(utile.height());
  if (!s.isEmpty()) s += QStringLiteral("pour «%1»").arg(l->text().left(40));
  return s;
}

}  // namespace nerio::test
