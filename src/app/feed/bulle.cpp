#include "app/feed/bulle.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "app/drawing/palette.h"
#include "app/drawing/widgets.h"

namespace nerio::app {

namespace {

constexpr auto TRANCHE_IMMEDIATE = std::chrono::milliseconds(1);

QFont police_source() {
  return police(8);
}

// The room a source line takes under the bubble: a small gap and the line.
int hauteur_source(const QString& source) {
  return source.isEmpty() ? 0 : 3 + QFontMetrics(police_source()).height();
}

}  // namespace

Bulle::Bulle(const QString& entete, const QString& texte, const Style& style, QWidget* parent,
             const QString& source)
    : QWidget(parent), entete_(entete), texte_(texte), source_(source), style_(style) {
  const QFontMetrics fe(style_.police_entete);
  hauteur_entete_ = fe.height();
  largeur_entete_ = fe.horizontalAdvance(entete) + 2;
  disposer_corps(style_.enveloppe);
  QSizePolicy politique(QSizePolicy::Expanding, QSizePolicy::Preferred);
  politique.setHeightForWidth(true);
  setSizePolicy(politique);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

int Bulle::extra_largeur() const {
  const QMargins& m = style_.marges;
  const QMargins& i = style_.interne;
  return m.left() + m.right() + 2 + i.left() + i.right();
}

int Bulle::extra_hauteur() const {
  const QMargins& m = style_.marges;
  const QMargins& i = style_.interne;
  return m.top() + m.bottom() + 2 + i.top() + i.bottom() + hauteur_entete_ + style_.espace_entete +
         hauteur_source(source_);
}

int Bulle::enveloppe_pour(int largeur) const {
  return std::max(1, std::min(style_.enveloppe, largeur - extra_largeur()));
}

int Bulle::hauteur_pour(const QString& texte, const QString& source, const Style& style, int largeur) {
  const QMargins& m = style.marges;
  const QMargins& i = style.interne;
  const int extra = m.top() + m.bottom() + 2 + i.top() + i.bottom() +
                    QFontMetrics(style.police_entete).height() + style.espace_entete + hauteur_source(source);
  const int enveloppe =
      std::max(1, std::min(style.enveloppe, largeur - (m.left() + m.right() + 2 + i.left() + i.right())));
  // A text too long to be laid out in a moment keeps the estimate of what
  // was not: the bubble built for it when it comes into view says more.
  CorpsTexte corps(texte, style.police_texte, enveloppe);
  corps.avancer(TRANCHE_IMMEDIATE);
  return static_cast<int>(std::ceil(corps.taille().height())) + extra;
}

void Bulle::disposer_corps(int enveloppe) {
  if (corps_.largeur() == enveloppe) return;
  cache_enveloppe_ = -1;
  corps_ = CorpsTexte(texte_, style_.police_texte, enveloppe);
  // A first slice at once: a text only somewhat long is whole after it, as
  // when measured without a bubble, and shows no estimate.
  corps_.avancer(TRANCHE_IMMEDIATE);
  if (enveloppe == style_.enveloppe) corps_naturel_ = corps_.taille();
  if (!corps_.entier()) prevoir_suite();
}

void Bulle::prevoir_suite() {
  // A timer, not a queued call: queued calls that queue the next one would
  // run back to back ahead of the input and paint events waiting.
  if (suite_ == nullptr) {
    suite_ = new QTimer(this);
    suite_->setSingleShot(true);
    suite_->setInterval(0);
    connect(suite_, &QTimer::timeout, this, &Bulle::continuer);
  }
  suite_->start();
}

void Bulle::continuer() {
  // A slice well under a frame, so that the window answers while a long
  // text is laid out.
  corps_.avancer(std::chrono::milliseconds(3));
  if (corps_.largeur() == style_.enveloppe) corps_naturel_ = corps_.taille();
  placer_cadre();
  updateGeometry();
  update();
  if (!corps_.entier()) prevoir_suite();
}

QSize Bulle::sizeHint() const {
  const int largeur = std::max(static_cast<int>(std::ceil(corps_naturel_.width())) + 1, largeur_entete_);
  return QSize(largeur + extra_largeur(),
               static_cast<int>(std::ceil(corps_naturel_.height())) + extra_hauteur());
}

QSize Bulle::minimumSizeHint() const {
  const int largeur = extra_largeur() + 40;
  return QSize(largeur, heightForWidth(largeur));
}

int Bulle::heightForWidth(int largeur) const {
  const int enveloppe = enveloppe_pour(largeur);
  if (enveloppe >= style_.enveloppe)
    return static_cast<int>(std::ceil(corps_naturel_.height())) + extra_hauteur();
  if (enveloppe == corps_.largeur())
    return static_cast<int>(std::ceil(corps_.taille().height())) + extra_hauteur();
  // Layouts ask the same width many times in one pass.
  if (enveloppe != cache_enveloppe_) {
    cache_hauteur_ =
        static_cast<int>(std::ceil(CorpsTexte(texte_, style_.police_texte, enveloppe).taille().height()));
    cache_enveloppe_ = enveloppe;
  }
  return cache_hauteur_ + extra_hauteur();
}

void Bulle::resizeEvent(QResizeEvent*) {
  disposer_corps(enveloppe_pour(width()));
  placer_cadre();
}

void Bulle::placer_cadre() {
  const int enveloppe = enveloppe_pour(width());
  const QSizeF t = corps_.taille();
  const int contenu =
      std::min(enveloppe, std::max(static_cast<int>(std::ceil(t.width())) + 1, largeur_entete_));
  const QMargins& m = style_.marges;
  const QMargins& i = style_.interne;
  const int largeur_cadre = contenu + 2 + i.left() + i.right();
  int hauteur_cadre = static_cast<int>(std::ceil(t.height())) + extra_hauteur() - m.top() - m.bottom() -
                      hauteur_source(source_);
  // Until a long body is whole its height is an estimate, and the row's
  // may be a step behind: the bubble fills the row rather than leave a gap.
  if (!corps_.entier())
    hauteur_cadre = std::max(hauteur_cadre, height() - m.top() - m.bottom() - hauteur_source(source_));
  const int x = style_.a_droite ? width() - m.right() - largeur_cadre : m.left();
  cadre_ = QRect(x, m.top(), largeur_cadre, hauteur_cadre);
}

void Bulle::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  p.setPen(QPen(style_.bord, 1));
  p.setBrush(style_.fond);
  p.fillRect(cadre_, style_.fond);
  p.drawRect(cadre_.adjusted(0, 0, -1, -1));
  const QPoint origine = cadre_.topLeft() + QPoint(1 + style_.interne.left(), 1 + style_.interne.top());
  p.setPen(style_.couleur_entete);
  p.setFont(style_.police_entete);
  p.drawText(QRect(origine, QSize(cadre_.width(), hauteur_entete_)), Qt::AlignLeft | Qt::AlignVCenter,
             entete_);
  p.setPen(style_.couleur_texte);
  // A line shown ahead of the layout may be longer than the bubble is wide.
  if (!corps_.entier()) p.setClipRect(cadre_.adjusted(1, 1, -1, -1), Qt::IntersectClip);
  corps_.dessiner(p, QPointF(origine.x(), origine.y() + hauteur_entete_ + style_.espace_entete), e->rect());
  if (!source_.isEmpty()) {
    p.setClipping(false);
    const QFont f = police_source();
    p.setFont(f);
    p.setPen(Palette::gray);
    const QRect ligne(cadre_.left(), cadre_.bottom() + 1 + 3, width() - cadre_.left() - style_.marges.right(),
                      QFontMetrics(f).height());
    p.drawText(ligne, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(f).elidedText(source_, Qt::ElideRight, ligne.width()));
  }
}

}  // namespace nerio::app
