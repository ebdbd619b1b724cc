#pragma once
// One restaurant's card, drawn as one widget: the emoji and the name on the
// left, the menu thumbnail, the category at the right end. A redraw of the
// page builds a hundred of them, so no child widgets and no layout.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <optional>

namespace nerio::app {

class CarteRestaurant : public QWidget {
  Q_OBJECT
 public:
  struct Style {
    QColor fond, bord, couleur_nom, couleur_type;
    QFont police_nom, police_type;
  };
  CarteRestaurant(const QString& emoji, const QString& nom, const QString& type,
                  std::optional<QImage> vignette, const Style& style, QWidget* parent = nullptr);

  QString texte_nom() const { return emoji_ + QStringLiteral("  ") + nom_; }  // as the card reads
  const QString& type() const { return type_; }
  const std::optional<QImage>& vignette() const { return vignette_; }
  // Where each part is drawn, in the card's coordinates.
  QRect zone_nom() const;
  QRect zone_vignette() const;  // empty without a thumbnail
  QRect zone_type() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QRect contenu() const;  // inside the outline and the inner padding

  QString emoji_, nom_, type_;
  std::optional<QImage> vignette_;
  Style style_;
  int largeur_type_ = 0;
  int hauteur_contenu_ = 0;
};

}  // namespace nerio::app
