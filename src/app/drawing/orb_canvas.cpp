#include "app/drawing/orb_canvas.h"

#include <QCryptographicHash>
#include <QFontMetrics>
#include <QPainter>

#include "app/drawing/images.h"
#include "app/drawing/widgets.h"

namespace nerio::app {
namespace {

constexpr int CX = 202;
constexpr int CY = 150;
constexpr int R = 118;

QRect boite_cercle(int r) {
  return QRect(QPoint(CX - r, CY - r), QPoint(CX + r, CY + r));
}

}  // namespace

OrbeCanvas::OrbeCanvas(const Palette& c, std::filesystem::path cache_dir, QWidget* parent)
    : QWidget(parent), couleurs_(c), cache_dir_(std::move(cache_dir)) {
  setObjectName(QStringLiteral("canvas"));
  setFixedSize(LARGEUR_ORBE, HAUTEUR_ORBE);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void OrbeCanvas::dessiner(const EtatOrbe& etat) {
  elements_.clear();
  auto cercle = [&](int r, QColor col, int ep) {
    ElementOrbe e{ElementOrbe::Genre::cercle, boite_cercle(r), col, ep, {}, {}, {}, {}};
    elements_.push_back(std::move(e));
  };
  auto texte = [&](const QString& t, int y, QColor col, const QFont& f) {
    ElementOrbe e{ElementOrbe::Genre::texte, {}, col, 1, QPoint(CX, y), t, f, {}};
    elements_.push_back(std::move(e));
  };
  if (etat.neon) {
    cercle(R, couleurs_.blue, 1);
    cercle(R + 9, couleurs_.gold, 1);
    cercle(R + 18, couleurs_.purple, 1);
  }
  cercle(R, couleurs_.blue, 3);
  if (etat.portrait != nullptr && !etat.portrait->isNull()) {
    ElementOrbe e{ElementOrbe::Genre::image, {}, {}, 1, QPoint(CX, CY), {}, {}, *etat.portrait};
    elements_.push_back(std::move(e));
  } else {
    texte(QStringLiteral("ϟ"), CY, couleurs_.blue, police(52, true));
  }
  texte(QStringLiteral("N E R I A"), CY + R + 22, couleurs_.white, police(20, true));
  texte(QStringLiteral("VOTRE INTELLIGENCE EN ACTION"), CY + R + 47, couleurs_.gray, police(8, true));
  if (etat.listening) {
    texte(QStringLiteral("● ACTIF"), CY + R + 69, couleurs_.green, police(10, true));
  } else {
    texte(QStringLiteral("○ OFF"), CY + R + 69, couleurs_.gray, police(10, true));
  }
  empreinte_ = empreinte();
  ++redessins_;
  update();
}

// Whatever the items draw, and the toolkit that draws them.
QString OrbeCanvas::empreinte() const {
  QCryptographicHash h(QCryptographicHash::Sha1);
  const auto entier = [&](qint64 v) { h.addData(QByteArray::number(v) + ','); };
  for (const ElementOrbe& e : elements_) {
    entier(static_cast<int>(e.genre));
    for (const int v : {e.boite.x(), e.boite.y(), e.boite.width(), e.boite.height(), e.epaisseur,
                        e.centre.x(), e.centre.y()})
      entier(v);
    entier(e.couleur.rgba());
    h.addData(e.texte.toUtf8() + '|' + e.police.key().toUtf8() + '|');
    if (!e.image.isNull()) {
      entier(e.image.width());
      entier(e.image.height());
      // The portrait is the same picture at every refresh (twice a second):
      // its pixels are hashed once per picture.
      if (e.image.cacheKey() != cle_image_) {
        cle_image_ = e.image.cacheKey();
        empreinte_image_ = QCryptographicHash::hash(
            QByteArrayView(e.image.constBits(), e.image.sizeInBytes()), QCryptographicHash::Sha1);
      }
      h.addData(empreinte_image_);
    }
  }
  h.addData(QByteArray(qVersion()));
  return QString::fromLatin1(h.result().toHex().left(20));
}

QImage OrbeCanvas::dessin() const {
  const qreal dpr = devicePixelRatioF();
  QImage image((QSizeF(size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  QPainter p(&image);
  p.fillRect(rect(), Palette::bg_dashboard);
  p.setRenderHint(QPainter::Antialiasing);
  for (const ElementOrbe& e : elements_) {
    switch (e.genre) {
      case ElementOrbe::Genre::cercle:
        p.setPen(QPen(e.couleur, e.epaisseur));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(e.boite);
        break;
      case ElementOrbe::Genre::image:
        p.drawImage(QPoint(e.centre.x() - e.image.width() / 2, e.centre.y() - e.image.height() / 2), e.image);
        break;
      case ElementOrbe::Genre::texte: {
        p.setPen(e.couleur);
        p.setFont(e.police);
        const QFontMetrics fm(e.police);
        QRect zone(0, 0, fm.horizontalAdvance(e.texte) + 4, fm.height());
        zone.moveCenter(e.centre);
        p.drawText(zone, Qt::AlignCenter, e.texte);
        break;
      }
    }
  }
  return image;
}

void OrbeCanvas::paintEvent(QPaintEvent*) {
  const QString nom = QStringLiteral("orbe.%1.%2x%3.%4.rgba")
                          .arg(empreinte_)
                          .arg(width())
                          .arg(height())
                          .arg(devicePixelRatioF());
  if (nom != nom_copie_) {
    nom_copie_ = nom;
    // One copy on disk: the orb last drawn, which the next start most likely shows.
    copie_ = cache_dir_.empty()
                 ? dessin()
                 : dessin_prepare(cache_dir_, "orbe.", nom.toStdString(), [this] { return dessin(); });
    if (copie_.isNull()) copie_ = dessin();
  }
  copie_.setDevicePixelRatio(devicePixelRatioF());
  QPainter p(this);
  p.drawImage(QPoint(0, 0), copie_);
}

}  // namespace nerio::app
