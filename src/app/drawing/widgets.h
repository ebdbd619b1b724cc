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
#include <QStringList>
#include <QTextLayout>
#include <QWheelEvent>
#include <QWidget>
#include <optional>

namespace nerio::app {

// Sans-serif families tried in order after the one asked for.
inline const QStringList POLICES_DE_SECOURS{QStringLiteral("Segoe UI"),    QStringLiteral("Noto Sans"),
                                            QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                                            QStringLiteral("Arial"),       QStringLiteral("Helvetica")};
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

}  // namespace nerio::app
