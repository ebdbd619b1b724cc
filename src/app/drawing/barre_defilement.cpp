/*
 * Paints a scroll bar that has nothing to scroll by copying a kept image, and leaves one that can
 * scroll, is hovered or is held to the style. Each resting paint builds a key from look and size,
 * and reuses the image in memory while the key is unchanged. On a new key the image is made again,
 * the first time through the folder shared by all bars if one is set.
 */
#include "app/drawing/barre_defilement.h"

#include <QCryptographicHash>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include "app/drawing/images.h"

namespace nerio::app {
namespace {

std::filesystem::path& dossier() {
  static auto* d = new std::filesystem::path;  // read by painting until exit
  return *d;
}

}  // namespace

void definir_dossier_barres(const std::filesystem::path& d) {
  dossier() = d;
}

BarreDefilement::BarreDefilement(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

// As QScrollBar::paintEvent draws at rest: every part, none under the mouse.
QImage BarreDefilement::dessiner() const {
  const qreal dpr = devicePixelRatioF();
  QImage image((QSizeF(size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  // A new QImage holds undefined pixels, which would show wherever the style paints nothing.
  image.fill(Qt::transparent);
  QStyleOptionSlider opt;
  initStyleOption(&opt);
  opt.subControls = QStyle::SC_All;
  opt.activeSubControls = QStyle::SC_None;
  QPainter p(&image);
  style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, this);
  return image;
}

void BarreDefilement::paintEvent(QPaintEvent* e) {
  // Anything moving or under the mouse is the style's, drawn live.
  if (minimum() != maximum() || underMouse() || isSliderDown()) {
    QScrollBar::paintEvent(e);
    return;
  }
  QStyleOptionSlider opt;
  initStyleOption(&opt);
  // The key holds whatever the style reads: size, scale, colours, state, style and toolkit.
  QCryptographicHash h(QCryptographicHash::Sha1);
  for (int role = 0; role < QPalette::NColorRoles; ++role)
    h.addData(QByteArray::number(palette().color(static_cast<QPalette::ColorRole>(role)).rgba()));
  h.addData(QByteArray::number(static_cast<int>(opt.state)) + QByteArray::number(orientation()) +
            style()->name().toUtf8() + qVersion());
  const QString couleurs = QString::fromLatin1(h.result().toHex().left(16));
  // A 15 by 300 bar at scale 2 ends in "15x300.2.rgba"; the part before the size is also the
  // prefix passed below.
  const QString cle = QStringLiteral("barre.%1.").arg(couleurs) +
                      QStringLiteral("%1x%2.%3.rgba").arg(width()).arg(height()).arg(devicePixelRatioF());
  if (cle != cle_) {
    cle_ = cle;
    if (!disque_lu_ && !dossier().empty()) {
      copie_ = dessin_prepare(dossier(), QStringLiteral("barre.%1.").arg(couleurs).toStdString(),
                              cle.toStdString(), [this] { return dessiner(); });
    } else {
      copie_ = dessiner();
    }
    // Set even when no folder was known, so definir_dossier_barres must run before this bar's
    // first resting paint to have any effect on it.
    disque_lu_ = true;
  }
  copie_.setDevicePixelRatio(devicePixelRatioF());
  QPainter p(this);
  p.drawImage(QPoint(0, 0), copie_);
}

}  // namespace nerio::app
