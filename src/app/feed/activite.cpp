#include "app/feed/activite.h"

namespace nerio::app {

QColor couleur_badge(Statut statut, const Palette& p) {
  switch (statut) {
    case Statut::terminee:
      return p.green;
    case Statut::en_cours:
      return p.yellow;
    case Statut::alerte:
      return p.red;
    default:
      return p.blue;
  }
}

}  // namespace nerio::app
