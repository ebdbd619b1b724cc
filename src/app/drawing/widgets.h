#pragma once
// Small painted widgets the window is built from. They draw their own
// background, outline and text, which keeps the feed cheap to rebuild (no
// style sheets to resolve per widget).
#include <QAbstractButton>
#include <QBoxLayout>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QMargins>
#include <QScrollArea>
#include <QString>
#include <QTextLayout>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <optional>

#include "app/drawing/corps_texte.h"

namespace nerio::app {

QFont police(int points, bool gras = false, const QString& famille = QStringLiteral("Segoe UI"));

// Adds `w` to `parent` with space around it (outside margins).
void placer(QBoxLayout* parent, QWidget* w, QMargins marges, Qt::Alignment alignement = {});
// A vertical or horizontal layout on `w` with inner padding and no spacing.
QVBoxLayout* colonne(QWidget* w, QMargins interne = {});
QHBoxLayout* rangee(QWidget* w, QMargins interne = {});

// A vertically scrolled area without frame in the colour `fond`; its content
// is stretched to the visible width when `etire`.
QScrollArea* defilement_vertical(QColor fond, bool etire, Qt::ScrollBarPolicy barre);

// Hands a wheel turn over a control to the scrolled area around it, so that
// the wheel scrolls the page instead of changing the control. False when
// there is none.
bool molette_vers_page(QWidget* controle, QWheelEvent* e);

// A frame: a solid background and an optional 1-pixel outline.
class Cadre : public QWidget {
  Q_OBJECT
 public:
  explicit Cadre(QColor fond, std::optional<QColor> bord = std::nullopt, QWidget* parent = nullptr);
  QColor fond() const { return fond_; }
  std::optional<QColor> bord() const { return bord_; }
  void set_fond(QColor fond);

 signals:
  void clique();  // left button pressed on the frame or on a label inside it

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  QColor fond_;
  std::optional<QColor> bord_;
};

// A label whose one line of plain text holding emoji is measured and drawn
// from the copies of app/emoji.h (the same pixels, without loading the emoji
// font); any other text is drawn by the QLabel itself.
class Etiquette : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return servie() ? sizeHint() : QLabel::minimumSizeHint(); }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  bool servie() const;
};

// A label in one font and colour, drawn as plain text (never as markup, since
// it often shows what the user typed).
QLabel* etiquette(const QString& texte, QColor couleur, const QFont& police, QWidget* parent = nullptr);
void colorer(QLabel* label, QColor couleur, std::optional<QColor> fond = std::nullopt);

struct StyleBouton {
  QColor fond;
  QColor texte;
  QColor fond_presse;
  QColor texte_presse;
  QFont police;
  QMargins marge_interne;  // inner padding
  std::optional<QColor> bord;
  Qt::Alignment alignement = Qt::AlignCenter;
};

// A flat button: background, text or picture, pressed colours, no bevel.
class BoutonPlat : public QAbstractButton {
  Q_OBJECT
 public:
  BoutonPlat(const QString& texte, StyleBouton style, QWidget* parent = nullptr);
  void set_image(const QImage& image);  // shown centred instead of the text
  bool a_image() const { return !image_.isNull(); }
  const StyleBouton& style_bouton() const { return style_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  StyleBouton style_;
  QImage image_;
};

// A block of plain text wrapped at `largeur_max` or at the width it is given
// when that is less (at spaces, or inside a word longer than the line).
class TexteBloc : public QWidget {
  Q_OBJECT
 public:
  TexteBloc(const QString& texte, QColor couleur, const QFont& police, int largeur_max,
            QWidget* parent = nullptr);
  const QString& texte() const { return texte_; }
  QSize sizeHint() const override { return naturelle_; }
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int largeur) const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  QString texte_;
  QColor couleur_;
  int largeur_max_;
  QTextLayout mise_en_page_;
  QSize naturelle_;  // as wide as its longest line at largeur_max
  mutable int cache_largeur_ = -1, cache_hauteur_ = 0;
  int largeur_mise_en_page_ = -1;
};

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
