#pragma once
// One entry of the home page's feed.
#include <QColor>
#include <QString>
#include <cstdint>

#include "app/palette.h"

namespace nerio::app {

inline const QString STATUS_DEFAUT = QStringLiteral("TERMINÉE");
inline constexpr int MAX_ACTIVITES = 50;
inline constexpr int COUPE_CARTE = 200;  // characters of a card's body on screen

// The first `n` characters (code points, so an emoji is never split in two).
inline QString premiers_caracteres(const QString& texte, int n) {
  int i = 0;
  for (int vus = 0; i < texte.size() && vus < n; ++vus) {
    i += texte.at(i).isHighSurrogate() && i + 1 < texte.size() && texte.at(i + 1).isLowSurrogate() ? 2 : 1;
  }
  return texte.left(i);
}

struct Activite {
  QString emoji;
  QString titre;
  QString texte;  // whole; cuts apply only when drawing
  QString status;
  QString time;          // "%H:%M:%S", or the stored "%H:%M" of a reopened message
  std::uint64_t id = 0;  // set on an entry that changes after it is shown (a reply still arriving)

  bool operator==(const Activite&) const = default;
};

// "Toi" and "Neria" are chat bubbles; every other title is a card.
inline bool est_bulle(const Activite& a) {
  return a.titre == QStringLiteral("Toi") || a.titre == QStringLiteral("Neria");
}

inline QColor couleur_badge(const QString& status, const Palette& p) {
  if (status.contains(QStringLiteral("TERMINÉ"))) return p.green;
  if (status.contains(QStringLiteral("EN COURS"))) return p.yellow;
  return p.blue;
}

}  // namespace nerio::app
