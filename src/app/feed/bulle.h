#pragma once
#include <QColor>
#include <QFont>
#include <QMargins>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "app/drawing/corps_texte.h"

namespace nerio::app {

// A chat bubble drawn as one widget: outer margins, background, outline, a
// header line and the wrapped body. A long conversation holds a thousand of
// them, so no child widgets and no layout. The widget spans its row; the
// bubble sits against the row's left or right side and wraps its text at
// `enveloppe`, or narrower when the row leaves less room.
class Bulle : public QWidget {
  Q_OBJECT
 public:
  struct Style {
    QColor fond, bord, couleur_entete, couleur_texte;
    QFont police_entete, police_texte;
    QMargins marges;   // outside the outline
    QMargins interne;  // inside it
    bool a_droite = false;
    int espace_entete = 6;
    int enveloppe = 610;
  };
  // `source`, when given, is drawn in small grey letters under the bubble.
  Bulle(const QString& entete, const QString& texte, const Style& style, QWidget* parent = nullptr,
        const QString& source = {});
  const QString& source() const { return source_; }
  bool entiere() const { return corps_.entier(); }  // the body laid out to its end
  const QString& texte() const { return texte_; }
  const QString& entete() const { return entete_; }
  QColor fond() const { return style_.fond; }
  QRect cadre() const { return cadre_; }  // the drawn bubble, in the widget's coordinates
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int largeur) const override;
  // The height a bubble of `texte` takes in a row of `largeur`, without
  // building one (an estimate for a text too long to lay out at once).
  static int hauteur_pour(const QString& texte, const QString& source, const Style& style, int largeur);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  int enveloppe_pour(int largeur) const;  // the wrap width a row of `largeur` allows
  int extra_largeur() const;              // margins, outline and padding across
  int extra_hauteur() const;              // the same down, with the header
  // Lays the body out at `enveloppe` unless it is already; a long body goes
  // on in slices between events.
  void disposer_corps(int enveloppe);
  void placer_cadre();
  void prevoir_suite();
  void continuer();

  QString entete_;
  QString texte_;
  QString source_;
  Style style_;
  CorpsTexte corps_;
  QSizeF corps_naturel_;  // the body at the full wrap width
  QRect cadre_;
  int hauteur_entete_ = 0;
  int largeur_entete_ = 0;
  QTimer* suite_ = nullptr;  // the next slice of a long body
  mutable int cache_enveloppe_ = -1, cache_hauteur_ = 0;
};

}  // namespace nerio::app
