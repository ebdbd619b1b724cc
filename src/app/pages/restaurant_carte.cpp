#include "app/pages/restaurant_carte.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <map>
#include <utility>

#include "app/drawing/palette.h"

namespace nerio::app {
namespace {

// 16 and 14 px of padding inside the 1 px outline; 12 px on each side of the thumbnail.
constexpr int BORD = 1;
constexpr int MARGE_X = 16;
constexpr int MARGE_Y = 14;
constexpr int ECART = 12;

// An emoji drawn once per font and pixel ratio. Colour emoji fonts made of
// bitmaps (Noto Color Emoji) decode a PNG each time a label measures or draws
// one, which made a redraw of a hundred cards three times slower.
const QImage& image_emoji(const QString& emoji, const QFont& police, qreal ratio) {
  static std::map<std::pair<QString, qreal>, QImage> images;
  const auto cle = std::make_pair(emoji + QLatin1Char('\n') + police.key(), ratio);
  const auto it = images.find(cle);
  if (it != images.end()) return it->second;
  const QFontMetrics fm(police);
  const QSize taille(std::max(1, fm.horizontalAdvance(emoji)), fm.height());
  QImage image(taille * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setFont(police);
  p.setPen(Palette::pure_white);
  p.drawText(QPointF(0, fm.ascent()), emoji);
  p.end();
  return images.emplace(cle, std::move(image)).first->second;
}

}  // namespace

CarteRestaurant::CarteRestaurant(const QString& emoji, const QString& nom, const QString& type,
                                 std::optional<QImage> vignette, const Style& style, QWidget* parent)
    : QWidget(parent), emoji_(emoji), nom_(nom), type_(type), vignette_(std::move(vignette)), style_(style) {
  setObjectName(QStringLiteral("rest_carte"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setToolTip(nom);
  largeur_type_ = QFontMetrics(style_.police_type).horizontalAdvance(type_) + 1;
  hauteur_contenu_ =
      std::max(QFontMetrics(style_.police_nom).height(), QFontMetrics(style_.police_type).height());
  if (vignette_) hauteur_contenu_ = std::max(hauteur_contenu_, vignette_->height());
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize CarteRestaurant::sizeHint() const {
  const QFontMetrics fm(style_.police_nom);
  const int nom = fm.horizontalAdvance(nom_) + fm.horizontalAdvance(QStringLiteral("MMM"));
  const int vignette = vignette_ ? vignette_->width() + ECART : 0;
  return {2 * (BORD + MARGE_X) + nom + ECART + vignette + largeur_type_,
          2 * (BORD + MARGE_Y) + hauteur_contenu_};
}

QSize CarteRestaurant::minimumSizeHint() const {
  // A long name is cut: what must fit is a few letters, the thumbnail and the category.
  const int nom = QFontMetrics(style_.police_nom).horizontalAdvance(QStringLiteral("MMMMMM"));
  const int vignette = vignette_ ? vignette_->width() + ECART : 0;
  return {2 * (BORD + MARGE_X) + nom + ECART + vignette + largeur_type_, sizeHint().height()};
}

QRect CarteRestaurant::contenu() const {
  return rect().adjusted(BORD + MARGE_X, BORD + MARGE_Y, -(BORD + MARGE_X), -(BORD + MARGE_Y));
}

QRect CarteRestaurant::zone_type() const {
  const QRect c = contenu();
  return {c.right() + 1 - largeur_type_, c.top(), largeur_type_, c.height()};
}

QRect CarteRestaurant::zone_vignette() const {
  if (!vignette_) return {};
  const QRect c = contenu();
  const QSize t = vignette_->size();
  return {zone_type().left() - ECART - t.width(), c.top() + (c.height() - t.height()) / 2, t.width(),
          t.height()};
}

QRect CarteRestaurant::zone_nom() const {
  const QRect c = contenu();
  const int fin = vignette_ ? zone_vignette().left() - ECART : zone_type().left() - ECART;
  return {c.left(), c.top(), std::max(0, fin - c.left()), c.height()};
}

void CarteRestaurant::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), style_.fond);
  p.setPen(QPen(style_.bord, 1));
  p.drawRect(rect().adjusted(0, 0, -1, -1));

  const QRect nom = zone_nom();
  p.setClipRect(nom);
  const QFontMetrics fm(style_.police_nom);
  int x = nom.left();
  if (!emoji_.isEmpty()) {
    const QImage& e = image_emoji(emoji_, style_.police_nom, devicePixelRatioF());
    p.drawImage(QPoint(x, nom.top() + (nom.height() - fm.height()) / 2), e);
    x += static_cast<int>(e.width() / e.devicePixelRatio()) + fm.horizontalAdvance(QStringLiteral("  "));
  }
  p.setFont(style_.police_nom);
  p.setPen(style_.couleur_nom);
  const QRect reste(x, nom.top(), std::max(0, nom.right() + 1 - x), nom.height());
  p.drawText(reste, static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine),
             fm.elidedText(nom_, Qt::ElideRight, reste.width()));
  p.setClipping(false);

  if (vignette_) p.drawImage(zone_vignette().topLeft(), *vignette_);
  p.setFont(style_.police_type);
  p.setPen(style_.couleur_type);
  p.drawText(zone_type(), static_cast<int>(Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine), type_);
}

}  // namespace nerio::app
