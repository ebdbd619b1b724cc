#pragma once
// A block of plain text wrapped at a width, at spaces or, in a word longer
// than the line, anywhere. An ordinary text is laid out whole at once. A long
// one (a reply of megabytes, a word of thousands of letters) would hold the
// UI thread for seconds in one layout, whose cost grows faster than its
// length: it is broken into lines a few at a time, each piece laid out on its
// own so the cost stays linear, in slices the caller gives between events;
// until it is whole its height is an estimate, and only the lines in view are
// drawn.
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTextLayout>
#include <chrono>
#include <memory>
#include <vector>

namespace nerio::app {

// True when `texte` is laid out in slices rather than whole.
bool texte_long(const QString& texte);

class CorpsTexte {
 public:
  CorpsTexte() = default;
  CorpsTexte(const QString& texte, const QFont& police, int largeur);

  // Lays out more lines for about `budget`; true once the text is whole.
  bool avancer(std::chrono::nanoseconds budget);
  bool entier() const { return position_ >= texte_.size(); }
  // The widest line and the height of all lines; until whole, the lines not
  // yet made are counted at the rate of those made.
  QSizeF taille() const;
  int largeur() const { return largeur_; }
  // The lines made so far, as the parts of the text they show.
  std::size_t nombre_lignes() const { return lignes_.size(); }
  QString ligne(std::size_t k) const { return texte_.mid(lignes_.at(k).debut, lignes_.at(k).longueur); }
  // Draws the lines that meet `zone` (in the same coordinates as `origine`).
  void dessiner(QPainter& p, QPointF origine, const QRectF& zone) const;

 private:
  struct Ligne {
    int debut;
    int longueur;
  };
  QString texte_;  // with "\r\n" as "\n"
  QFont police_;
  int largeur_ = 0;  // 0 until laid out
  qreal interligne_ = 0;
  qreal plus_large_ = 0;
  // An ordinary text: laid out whole, drawn as one.
  std::unique_ptr<QTextLayout> entiere_;
  // A long one: the lines made so far and where the next one starts.
  std::vector<Ligne> lignes_;
  qsizetype position_ = 0;
  qsizetype fin_paragraphe_ = -1;  // where the paragraph of position_ ends, once searched
  int morceau_ = 256;              // characters laid out at a time, a few lines' worth
};

}  // namespace nerio::app
