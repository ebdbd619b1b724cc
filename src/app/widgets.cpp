#include "app/widgets.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTextOption>
#include <cmath>

namespace nerio::app {

QFont police(int points, bool gras, const QString& famille) {
  QFont f(famille, points, gras ? QFont::Bold : QFont::Normal);
  return f;
}

void placer(QBoxLayout* parent, QWidget* w, QMargins marges, Qt::Alignment alignement) {
  auto* boite = new QHBoxLayout;
  boite->setContentsMargins(marges);
  boite->setSpacing(0);
  boite->addWidget(w, 1, alignement);
  parent->addLayout(boite);
}

QVBoxLayout* colonne(QWidget* w, QMargins interne) {
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(interne);
  l->setSpacing(0);
  return l;
}

QHBoxLayout* rangee(QWidget* w, QMargins interne) {
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(interne);
  l->setSpacing(0);
  return l;
}

Cadre::Cadre(QColor fond, std::optional<QColor> bord, QWidget* parent)
    : QWidget(parent), fond_(fond), bord_(bord) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void Cadre::set_fond(QColor fond) {
  if (fond == fond_) return;
  fond_ = fond;
  update();
}

void Cadre::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), fond_);
  if (bord_) {
    p.setPen(QPen(*bord_, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void Cadre::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    emit clique();
    e->accept();
    return;
  }
  QWidget::mousePressEvent(e);
}

void colorer(QLabel* label, QColor couleur, std::optional<QColor> fond) {
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, couleur);
  if (fond) pal.setColor(QPalette::Window, *fond);
  label->setPalette(pal);
  label->setAutoFillBackground(fond.has_value());
}

QLabel* etiquette(const QString& texte, QColor couleur, const QFont& f, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(texte);
  label->setFont(f);
  colorer(label, couleur);
  return label;
}

BoutonPlat::BoutonPlat(const QString& texte, StyleBouton style, QWidget* parent)
    : QAbstractButton(parent), style_(std::move(style)) {
  setText(texte);
  setFont(style_.police);
  setCursor(Qt::ArrowCursor);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::TabFocus);
}

void BoutonPlat::set_image(const QImage& image) {
  image_ = image;
  updateGeometry();
  update();
}

QSize BoutonPlat::sizeHint() const {
  const QMargins& m = style_.marge_interne;
  const int bord = style_.bord ? 2 : 0;
  QSize contenu;
  if (!image_.isNull()) {
    contenu = image_.size();
  } else {
    const QFontMetrics fm(font());
    contenu = QSize(fm.horizontalAdvance(text()) + 8, fm.height() + 2);
  }
  return QSize(contenu.width() + m.left() + m.right() + bord, contenu.height() + m.top() + m.bottom() + bord);
}

void BoutonPlat::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const bool presse = isDown();
  p.fillRect(rect(), presse ? style_.fond_presse : style_.fond);
  if (style_.bord) {
    p.setPen(QPen(*style_.bord, 1));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  const QRect zone = rect().marginsRemoved(style_.marge_interne).adjusted(style_.bord ? 1 : 0, 0, 0, 0);
  if (!image_.isNull()) {
    const QPoint coin(zone.center().x() - image_.width() / 2 + 1,
                      zone.center().y() - image_.height() / 2 + 1);
    p.drawImage(coin, image_);
    return;
  }
  QColor couleur = presse ? style_.texte_presse : style_.texte;
  if (!isEnabled()) couleur = QColor(0x6b, 0x77, 0x85);
  p.setPen(couleur);
  p.setFont(font());
  p.drawText(zone.adjusted(4, 0, -4, 0), static_cast<int>(style_.alignement | Qt::TextSingleLine), text());
}

namespace {

// Lays `texte` out in lines of at most `largeur_max`; returns its size.
QSizeF disposer(QTextLayout& mise_en_page, const QString& texte, const QFont& f, int largeur_max) {
  QString affiche = texte;
  affiche.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  affiche.replace(QLatin1Char('\n'), QChar::LineSeparator);
  mise_en_page.setText(affiche);
  mise_en_page.setFont(f);
  QTextOption option(Qt::AlignLeft);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  mise_en_page.setTextOption(option);
  const QFontMetrics fm(f);
  qreal y = 0;
  qreal largeur = 0;
  mise_en_page.beginLayout();
  for (;;) {
    QTextLine ligne = mise_en_page.createLine();
    if (!ligne.isValid()) break;
    ligne.setLineWidth(largeur_max);
    ligne.setPosition(QPointF(0, y));
    y += fm.lineSpacing();
    largeur = std::max(largeur, ligne.naturalTextWidth());
  }
  mise_en_page.endLayout();
  if (texte.isEmpty()) y = fm.lineSpacing();
  return QSizeF(largeur, y);
}

}  // namespace

Bulle::Bulle(const QString& entete, const QString& texte, const Style& style, QWidget* parent)
    : QWidget(parent), entete_(entete), texte_(texte), style_(style) {
  const QSizeF corps = disposer(corps_, texte, style_.police_texte, style_.enveloppe);
  const QFontMetrics fe(style_.police_entete);
  hauteur_entete_ = fe.height();
  const int largeur =
      std::max(static_cast<int>(std::ceil(corps.width())) + 1, fe.horizontalAdvance(entete) + 2);
  const QMargins& m = style_.marges;
  const QMargins& i = style_.interne;
  taille_ = QSize(m.left() + 1 + i.left() + largeur + i.right() + 1 + m.right(),
                  m.top() + 1 + i.top() + hauteur_entete_ + style_.espace_entete +
                      static_cast<int>(std::ceil(corps.height())) + i.bottom() + 1 + m.bottom());
  setFixedSize(taille_);
}

void Bulle::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect cadre = rect().marginsRemoved(style_.marges);
  p.fillRect(cadre, style_.fond);
  p.setPen(QPen(style_.bord, 1));
  p.drawRect(cadre.adjusted(0, 0, -1, -1));
  const QPoint origine = cadre.topLeft() + QPoint(1 + style_.interne.left(), 1 + style_.interne.top());
  p.setPen(style_.couleur_entete);
  p.setFont(style_.police_entete);
  p.drawText(QRect(origine, QSize(cadre.width(), hauteur_entete_)), Qt::AlignLeft | Qt::AlignVCenter,
             entete_);
  p.setPen(style_.couleur_texte);
  corps_.draw(&p, QPointF(origine.x(), origine.y() + hauteur_entete_ + style_.espace_entete));
}

TexteBloc::TexteBloc(const QString& texte, QColor couleur, const QFont& f, int largeur_max, QWidget* parent)
    : QWidget(parent), texte_(texte), couleur_(couleur) {
  setFont(f);
  const QSizeF t = disposer(mise_en_page_, texte, f, largeur_max);
  taille_ = QSize(static_cast<int>(std::ceil(t.width())) + 1, static_cast<int>(std::ceil(t.height())));
  setFixedSize(taille_);
}

void TexteBloc::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(couleur_);
  mise_en_page_.draw(&p, QPointF(0, 0));
}

}  // namespace nerio::app
