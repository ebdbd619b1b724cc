#pragma once
// The window's size and minimum held within the screen's available area (in
// logical pixels, so at 150 % or 200 % scaling too), so the input bar is
// never off the screen.
#include <QRect>
#include <QSize>
#include <QWidget>

namespace nerio::app {

// `voulue` shrunk to what `disponible` holds; an empty area leaves it whole.
QSize dans_la_zone(QSize voulue, QSize disponible);

// Sizes the window to `taille` and sets its minimum to `minimum`, both within
// the available area of its screen, and sets the minimum again whenever the
// window moves to another screen or that area changes.
void borner_a_l_ecran(QWidget* fenetre, QSize taille, QSize minimum);

}  // namespace nerio::app
