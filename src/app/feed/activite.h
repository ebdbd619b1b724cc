#pragma once
// How the feed colours an entry's badge; the entry itself is the session
// model's.
#include <QColor>

#include "app/drawing/palette.h"
#include "app/model/activite.h"

namespace nerio::app {

// Green when done, yellow while running, blue otherwise.
QColor couleur_badge(Statut statut, const Palette& p);

}  // namespace nerio::app
