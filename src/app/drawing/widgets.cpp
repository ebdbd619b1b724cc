#include "app/drawing/widgets.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTextOption>
#include <cmath>

#include "app/drawing/barre_defilement.h"
#include "app/drawing/emoji.h"
#include "app/drawing/palette.h"

namespace nerio::app {

QFont police(int points, bool gras, const QString& famille) {
  QFont f(famille, points, gras ? QFont::Bold : QFont::Normal);
  // Where the family is missing (Linux, Wine) the next one present stands in;
  // left to itself the matcher may pick a serif face.
  QStringList familles = POLICES_DE_SECOURS;
  familles.prepend(famille);
  f.setFamilies(familles);
  f.setStyleHint(QFont::SansSerif);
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

QScrollArea* defilement_vertical(QColor fond, bool etire, Qt::ScrollBarPolicy barre) {
  auto* zone = new QScrollArea;
  zone->setFrameShape(QFrame::NoFrame);
  zone->setWidgetResizable(etire);
  zone->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  zone->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  zone->setVerticalScrollBar(new BarreDefilement(Qt::Vertical));
  zone->setVerticalScrollBarPolicy(barre);
  QPalette pal = zone->palette();
  pal.setColor(QPalette::Window, fond);
  zone->setPalette(pal);
  zone->viewport()->setPalette(pal);
  zone->viewport()->setAutoFillBackground(true);
  // A dark scrollbar that matches the pages instead of the light default.
  QScrollBar* verticale = zone->verticalScrollBar();
  QPalette pb = verticale->palette();
  pb.setColor(QPalette::Window, Palette::team_bg);
  pb.setColor(QPalette::Base, Palette::team_bg);
  pb.setColor(QPalette::Button, Palette::raised);
  pb.setColor(QPalette::Light, Palette::steel);
  pb.setColor(QPalette::Mid, Palette::raised);
  pb.setColor(QPalette::Dark, Palette::team_bg);
  pb.setColor(QPalette::Shadow, Palette::bg_sidebar);
  pb.setColor(QPalette::ButtonText, Palette::gray);
  verticale->setPalette(pb);
  return zone;
}

bool molette_vers_page(QWidget* controle, QWheelEvent* e) {
  for (QWidget* w = controle->parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (auto* zone = qobject_cast<QAbstractScrollArea*>(w)) {
      QCoreApplication::sendEvent(zone->verticalScrollBar(), e);
      e->accept();
      return true;
    }
  }
  e->ignore();
  return false;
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

namespace {

// A line the copies can draw: one line of left-to-right plain text with emoji.
bool ligne_servie(const QString& texte) {
  return a_des_emoji(texte) && !texte.contains(QLatin1Char('\n')) && !texte.isRightToLeft();
}

}  // namespace

// The cases QLabel itself handles differently (wrapping, markup, indents,
// right alignment, the disabled look) stay its own.
bool Etiquette::servie() const {
  return textFormat() == Qt::PlainText && !wordWrap() && indent() < 0 && frameWidth() == 0 && isEnabled() &&
         !(alignment() & Qt::AlignRight) && ligne_servie(text());
}

// QLabel's size for one line: the text's bounding box, its margins and the
// widget's contents margins, at least the minimum size.
QSize Etiquette::sizeHint() const {
  if (!servie()) return QLabel::sizeHint();
  const MesureLigne m = mesurer_ligne(font(), text(), devicePixelRatioF());
  const QMargins cm = contentsMargins();
  const QSize s(static_cast<int>(std::ceil(m.largeur)) + 2 * margin() + cm.left() + cm.right(),
                static_cast<int>(std::ceil(m.ascent + m.descent)) + 2 * margin() + cm.top() + cm.bottom());
  return s.expandedTo(minimumSize());
}

void Etiquette::paintEvent(QPaintEvent* e) {
  if (!servie()) {
    QLabel::paintEvent(e);
    return;
  }
  QPainter p(this);
  drawFrame(&p);
  QStyleOption opt;
  opt.initFrom(this);
  p.setPen(QPen(opt.palette.brush(foregroundRole()), p.pen().widthF()));
  const QRect zone = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  dessiner_ligne(p, zone, static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())), font(),
                 text());
}

QLabel* etiquette(const QString& texte, QColor couleur, const QFont& f, QWidget* parent) {
  auto* label = new Etiquette(parent);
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
    const MesureLigne ligne = mesurer_ligne(font(), text(), devicePixelRatioF());
    contenu = QSize(static_cast<int>(std::lround(ligne.largeur)) + 8, ligne.hauteur_police + 2);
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
  if (!isEnabled()) couleur = Palette::disabled_text;
  p.setPen(couleur);
  p.setFont(font());
  const int alignement = static_cast<int>(style_.alignement | Qt::TextSingleLine);
  if (ligne_servie(text())) {
    dessiner_ligne(p, zone.adjusted(4, 0, -4, 0), alignement, font(), text());
  } else {
    p.drawText(zone.adjusted(4, 0, -4, 0), alignement, text());
  }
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

TexteBloc::TexteBloc(const QString& texte, QColor couleur, const QFont& f, int largeur_max, QWidget* parent)
    : QWidget(parent), texte_(texte), couleur_(couleur), largeur_max_(largeur_max) {
  setFont(f);
  const QSizeF t = disposer(mise_en_page_, texte, f, largeur_max);
  largeur_mise_en_page_ = largeur_max;
  naturelle_ = QSize(static_cast<int>(std::ceil(t.width())) + 1, static_cast<int>(std::ceil(t.height())));
  QSizePolicy politique(QSizePolicy::Preferred, QSizePolicy::Preferred);
  politique.setHeightForWidth(true);
  setSizePolicy(politique);
  setMaximumWidth(naturelle_.width());  // narrower when there is less room, never wider
}

QSize TexteBloc::minimumSizeHint() const {
  // The height at the narrowest width would be one word a line: summed by the
  // layouts into a window's minimum, it would stretch the window. The height it
  // needs at the width it gets comes from heightForWidth.
  return QSize(std::min(naturelle_.width(), 40), naturelle_.height());
}

int TexteBloc::heightForWidth(int largeur) const {
  if (largeur >= naturelle_.width()) return naturelle_.height();
  largeur = std::max(1, largeur);
  if (largeur != cache_largeur_) {
    QTextLayout essai;
    cache_hauteur_ = static_cast<int>(std::ceil(disposer(essai, texte_, font(), largeur).height()));
    cache_largeur_ = largeur;
  }
  return cache_hauteur_;
}

void TexteBloc::resizeEvent(QResizeEvent*) {
  const int largeur = width() >= naturelle_.width() ? largeur_max_ : std::max(1, width());
  if (largeur == largeur_mise_en_page_) return;  // laid out at that width already
  disposer(mise_en_page_, texte_, font(), largeur);
  largeur_mise_en_page_ = largeur;
}

void TexteBloc::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(couleur_);
  mise_en_page_.draw(&p, QPointF(0, 0));
}

}  // namespace nerio::app
