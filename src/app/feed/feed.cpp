#include "app/feed/feed.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "app/drawing/widgets.h"

namespace nerio::app {
namespace {

constexpr int ENVELOPPE_BULLE = 610;
constexpr int ENVELOPPE_CARTE = 600;
const QMargins MARGES_BULLE_USER(12 + 80, 7, 12, 7);  // the row's margins, 80 on the open side
const QMargins MARGES_BULLE_NERIA(12, 7, 12 + 80, 7);
const QMargins INTERNE_BULLE(16, 12, 16, 12);
const QMargins MARGES_CARTE(3, 5, 3, 5);
// The widest an entry asks for: a bubble wrapped at full width, with its
// margins, outline and padding. Cards fill the same width.
const int LARGEUR_ENTREES = MARGES_BULLE_USER.left() + MARGES_BULLE_USER.right() + 2 + INTERNE_BULLE.left() +
                            INTERNE_BULLE.right() + ENVELOPPE_BULLE;
constexpr int HAUTEUR_CARTE_ESTIMEE = 100;
// Exact measures made between two events, for entries out of view.
constexpr auto TRANCHE = std::chrono::milliseconds(2);

Bulle::Style style_bulle(bool user) {
  return Bulle::Style{user ? Palette::user_bubble : Palette::dark_card,
                      user ? Palette::navy_outline : Palette::card_outline,
                      user ? Palette::user_header : Palette::cyan,
                      Palette::bubble_text,
                      police(9, true),
                      police(12),
                      user ? MARGES_BULLE_USER : MARGES_BULLE_NERIA,
                      INTERNE_BULLE,
                      user};
}

}  // namespace

Feed::Feed(const Palette& c, QWidget* parent)
    : QWidget(parent), couleurs_(c), styles_{style_bulle(false), style_bulle(true)} {
  setObjectName(QStringLiteral("feed"));
  QVBoxLayout* l = colonne(this);
  zone_ = defilement_vertical(c.bg, false, Qt::ScrollBarAlwaysOn);  // width: ajuster
  zone_->setObjectName(QStringLiteral("activites_canvas"));
  interieur_ = new Cadre(c.bg);
  interieur_->setObjectName(QStringLiteral("activites_inner"));
  zone_->setWidget(interieur_);
  l->addWidget(zone_);
  interieur_->resize(0, 0);
  zone_->viewport()->installEventFilter(this);
  interieur_->installEventFilter(this);
  // A timer, not a queued call, so that input and paint events come between slices.
  mesure_.setSingleShot(true);
  mesure_.setInterval(0);
  connect(&mesure_, &QTimer::timeout, this, &Feed::mesurer_le_reste);
  connect(zone_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    if (!en_ajustement_) ajuster();
  });
}

void Feed::set_suivre_le_fil(bool suivre) {
  suivre_ = suivre;
}

bool Feed::au_repos() const {
  if (a_mesurer_ < entrees_.size()) return false;
  return std::all_of(bati_.begin(), bati_.end(), [this](std::size_t i) {
    const auto* b = i < entrees_.size() ? qobject_cast<const Bulle*>(entrees_[i].widget) : nullptr;
    return b == nullptr || b->entiere();
  });
}

bool Feed::a_la_fin() const {
  const QScrollBar* barre = zone_->verticalScrollBar();
  return barre->value() >= barre->maximum();
}

bool Feed::eventFilter(QObject* objet, QEvent* e) {
  if (objet == zone_->viewport() && e->type() == QEvent::Resize) ajuster();
  // A bubble whose long text is still being laid out grew.
  if (objet == interieur_ && e->type() == QEvent::LayoutRequest && !en_ajustement_) {
    bool change = false;
    for (const std::size_t i : bati_) {
      if (i >= entrees_.size() || entrees_[i].widget == nullptr) continue;
      Entree& entree = entrees_[i];
      const int avant = entree.hauteur;
      mesurer(entree);
      change = change || entree.hauteur != avant;
    }
    if (change) ajuster();
  }
  return QWidget::eventFilter(objet, e);
}

void Feed::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Entries given while the page was hidden get their places now.
  ajuster();
}

void Feed::estimer(Entree& e) const {
  if (e.activite.genre == Genre::carte) {
    e.hauteur = HAUTEUR_CARTE_ESTIMEE;
  } else {
    // From the text's length alone: no layout for an entry far from view.
    const Estimation& m = estimations_[e.activite.genre == Genre::bulle_user ? 1 : 0];
    const QString& t = e.activite.texte;
    const qsizetype lignes = t.count(QLatin1Char('\n')) + static_cast<qsizetype>(t.size() * m.par_caractere);
    e.hauteur =
        m.une_ligne + static_cast<int>(lignes) * m.interligne + (e.activite.source.isEmpty() ? 0 : m.source);
  }
  e.largeur = -1;
}

void Feed::preparer_estimations() {
  for (const bool user : {false, true}) {
    const Bulle::Style& style = styles_[user ? 1 : 0];
    Estimation& m = estimations_[user ? 1 : 0];
    m.une_ligne = Bulle::hauteur_pour(QString(), QString(), style, largeur_);
    m.source = Bulle::hauteur_pour(QString(), QStringLiteral("x"), style, largeur_) - m.une_ligne;
    const QFontMetrics fm(style.police_texte);
    m.interligne = fm.lineSpacing();
    const int autour =
        style.marges.left() + style.marges.right() + 2 + style.interne.left() + style.interne.right();
    const int enveloppe = std::max(1, std::min(style.enveloppe, largeur_ - autour));
    m.par_caractere = static_cast<double>(fm.averageCharWidth()) / enveloppe;
  }
}

void Feed::mesurer(Entree& e) {
  if (e.widget != nullptr) {
    const int w =
        e.activite.genre == Genre::carte ? largeur_ - MARGES_CARTE.left() - MARGES_CARTE.right() : largeur_;
    e.hauteur = e.widget->heightForWidth(w);
    if (e.activite.genre == Genre::carte) e.hauteur += MARGES_CARTE.top() + MARGES_CARTE.bottom();
  } else if (e.activite.genre == Genre::carte) {
    // A card's height comes from its layout: measured on the card itself.
    e.widget = construire(e.activite);
    mesurer(e);
    return;
  } else {
    e.hauteur = Bulle::hauteur_pour(e.activite.texte, e.activite.source,
                                    styles_[e.activite.genre == Genre::bulle_user ? 1 : 0], largeur_);
  }
  e.largeur = largeur_;
}

void Feed::positionner() {
  positions_.resize(entrees_.size() + 1);
  int y = 0;
  auto p = positions_.begin();
  for (const Entree& e : entrees_) {
    *p++ = y;
    y += e.hauteur;
  }
  *p = y;
}

void Feed::ajuster(bool vers_la_fin) {
  if (en_ajustement_) return;
  // Following, a view at the end stays there while heights above change.
  vers_la_fin = vers_la_fin || (suivre_ && a_la_fin() && zone_->verticalScrollBar()->maximum() > 0);
  en_ajustement_ = true;
  QScrollBar* barre = zone_->verticalScrollBar();
  // As wide as the entries ask, but never wider than what is visible, so
  // that entries wrap instead of running past the right edge.
  const int largeur = std::max(1, std::min(LARGEUR_ENTREES, zone_->viewport()->width()));
  // The entry at the top of the view and how far into it the view starts,
  // read from the places on screen: measures made above it since, or every
  // entry wrapped anew at another width, must not move what is seen.
  if (!positions_a_l_ecran_ || positions_.size() > entrees_.size() + 1) positionner();
  const int valeur = barre->value();
  std::size_t ancre = 0;
  int decalage = 0;
  if (!entrees_.empty()) {
    ancre = static_cast<std::size_t>(std::upper_bound(positions_.begin(), positions_.end() - 1, valeur) -
                                     positions_.begin());
    ancre = ancre == 0 ? 0 : ancre - 1;
    decalage = valeur - positions_[ancre];
  }
  // At another width the view keeps the same share of its top entry.
  std::optional<double> part;
  if (largeur != largeur_) {
    if (!entrees_.empty() && entrees_[ancre].hauteur > 0)
      part = static_cast<double>(decalage) / entrees_[ancre].hauteur;
    largeur_ = largeur;
    preparer_estimations();
    for (Entree& e : entrees_) estimer(e);
    a_mesurer_ = 0;
  }
  const int vue = zone_->viewport()->height();
  const int marge = std::max(vue / 2, 200);
  if (vers_la_fin && !entrees_.empty()) {
    ancre = entrees_.size() - 1;
    decalage = 0;
  }
  // Exact heights for the entries in view and the margin around it.
  int couvert = 0;
  for (std::size_t i = ancre; i < entrees_.size() && couvert < vue + marge + decalage; ++i) {
    if (entrees_[i].largeur != largeur_) mesurer(entrees_[i]);
    couvert += entrees_[i].hauteur;
  }
  if (part && !vers_la_fin) decalage = static_cast<int>(std::lround(*part * entrees_[ancre].hauteur));
  couvert = 0;
  const int au_dessus = vers_la_fin ? vue + marge : marge;
  for (std::size_t i = ancre; i-- > 0 && couvert < au_dessus;) {
    if (entrees_[i].largeur != largeur_) mesurer(entrees_[i]);
    couvert += entrees_[i].hauteur;
  }
  positionner();
  positions_a_l_ecran_ = true;
  const int total = positions_.back();
  interieur_->resize(largeur_, total);
  barre->setRange(0, std::max(0, total - vue));
  if (vers_la_fin) {
    barre->setValue(barre->maximum());
  } else if (!entrees_.empty()) {
    barre->setValue(positions_[ancre] + decalage);
  }
  placer_blocs();
  en_ajustement_ = false;
  if (a_mesurer_ < entrees_.size() && !mesure_.isActive()) mesure_.start();
}

void Feed::mesurer_le_reste() {
  QElapsedTimer montre;
  montre.start();
  bool mesure = false;
  for (; a_mesurer_ < entrees_.size(); ++a_mesurer_) {
    Entree& e = entrees_[a_mesurer_];
    if (e.largeur == largeur_) continue;
    const bool construit = e.widget != nullptr;
    mesurer(e);
    // A card measured out of view does not stay built.
    if (!construit) oublier(e);
    mesure = true;
    if (std::chrono::nanoseconds(montre.nsecsElapsed()) >= TRANCHE) break;
  }
  if (mesure) ajuster();
}

void Feed::oublier(Entree& e) {
  delete e.widget;
  e.widget = nullptr;
}

void Feed::placer_blocs() {
  const int valeur = zone_->verticalScrollBar()->value();
  const int vue = zone_->viewport()->height();
  const int marge = std::max(vue / 2, 200);
  // The entries that meet [valeur - marge, valeur + vue + marge).
  const auto debut = static_cast<std::size_t>(
      std::upper_bound(positions_.begin(), positions_.end() - 1, valeur - marge) - positions_.begin());
  const std::size_t premier = debut == 0 ? 0 : debut - 1;
  const auto fin = static_cast<std::size_t>(
      std::lower_bound(positions_.begin(), positions_.end() - 1, valeur + vue + marge) - positions_.begin());
  std::vector<std::size_t> bati;
  for (const std::size_t i : bati_) {
    if (i < entrees_.size() && (i < premier || i >= fin)) oublier(entrees_[i]);
  }
  for (std::size_t i = premier; i < fin; ++i) {
    Entree& e = entrees_[i];
    const int y = positions_[i];
    if (e.largeur != largeur_) {  // not measured: held out until it is
      oublier(e);
      continue;
    }
    if (e.widget == nullptr) e.widget = construire(e.activite);
    bati.push_back(i);
    if (e.activite.genre == Genre::carte) {
      e.widget->setGeometry(QRect(QPoint(0, y), QSize(largeur_, e.hauteur)).marginsRemoved(MARGES_CARTE));
    } else {
      e.widget->setGeometry(0, y, largeur_, e.hauteur);  // spans the row; the bubble draws itself on its side
    }
    e.widget->show();
  }
  bati_ = std::move(bati);
}

QWidget* Feed::construire(const Activite& a) {
  QWidget* bloc = a.genre != Genre::carte ? bulle(a) : carte(a);
  bloc->setParent(interieur_);
  return bloc;
}

QWidget* Feed::bulle(const Activite& a) {
  const bool user = a.genre == Genre::bulle_user;
  auto* b = new Bulle(user ? QStringLiteral("👤 Vous") : QStringLiteral("ϟ Neria"), a.texte,
                      styles_[user ? 1 : 0], nullptr, a.source);
  b->setObjectName(user ? QStringLiteral("bulle_user") : QStringLiteral("bulle_assistant"));
  return b;
}

QWidget* Feed::carte(const Activite& a) {
  auto* carte = new Cadre(couleurs_.dark_card, Palette::card_outline);
  carte->setObjectName(QStringLiteral("carte"));
  carte->setProperty("titre", a.titre);
  QVBoxLayout* l = colonne(carte, QMargins(15, 13, 15, 13));

  auto* haut = new QHBoxLayout;
  haut->setSpacing(12);  // a short card would otherwise put its badge against the title
  auto* titre = etiquette(a.emoji + QLatin1Char(' ') + a.titre, couleurs_.white, police(10, true));
  titre->setObjectName(QStringLiteral("titre"));
  haut->addWidget(titre);
  haut->addStretch(1);
  auto* badge = etiquette(a.status, Palette::black, police(8, true));
  badge->setObjectName(QStringLiteral("badge"));
  colorer(badge, Palette::black, couleur_badge(a.statut, couleurs_));
  badge->setContentsMargins(6, 1, 6, 1);
  haut->addWidget(badge, 0, Qt::AlignVCenter);
  l->addLayout(haut);

  l->addSpacing(3);
  auto* corps =
      new TexteBloc(premiers_caracteres(a.texte, COUPE_CARTE), couleurs_.gray, police(9), ENVELOPPE_CARTE);
  corps->setObjectName(QStringLiteral("texte"));
  l->addWidget(corps);

  l->addSpacing(7);
  auto* bas = new QHBoxLayout;
  bas->setSpacing(0);
  auto* heure = etiquette(a.time, couleurs_.gray, police(8));
  heure->setObjectName(QStringLiteral("time"));
  bas->addWidget(heure);
  bas->addStretch(1);
  const StyleBouton style{Palette::button_bg, couleurs_.white, Palette::button_pressed,
                          couleurs_.white,    police(8),       QMargins(2, 1, 2, 1),
                          std::nullopt};
  auto* copier_b = new BoutonPlat(QStringLiteral("Copier"), style);
  copier_b->setObjectName(QStringLiteral("copier"));
  auto* parler_b = new BoutonPlat(QStringLiteral("🔊"), style);
  parler_b->setObjectName(QStringLiteral("parler"));
  const QString texte = a.texte;
  connect(copier_b, &QAbstractButton::clicked, this, [this, texte] { emit copier(texte); });
  connect(parler_b, &QAbstractButton::clicked, this, [this, texte] { emit parler(texte); });
  if (!a.bouton.isEmpty()) {
    auto* action_b = new BoutonPlat(
        a.bouton, StyleBouton{Palette::blue, Palette::pure_white, Palette::blue_pressed, Palette::pure_white,
                              police(8, true), QMargins(8, 2, 8, 2), std::nullopt});
    action_b->setObjectName(QStringLiteral("action"));
    action_b->setCursor(Qt::PointingHandCursor);
    connect(action_b, &QAbstractButton::clicked, this, [this, titre = a.titre, id = a.id] {
      emit action(titre);
      emit action_entree(id, 0);
    });
    bas->addWidget(action_b);
    bas->addSpacing(5);
  }
  if (!a.bouton_second.isEmpty()) {
    auto* second_b = new BoutonPlat(a.bouton_second, style);
    second_b->setObjectName(QStringLiteral("action_second"));
    second_b->setCursor(Qt::PointingHandCursor);
    connect(second_b, &QAbstractButton::clicked, this, [this, id = a.id] { emit action_entree(id, 1); });
    bas->addWidget(second_b);
    bas->addSpacing(5);
  }
  bas->addWidget(copier_b);
  bas->addSpacing(5);
  bas->addWidget(parler_b);
  l->addLayout(bas);
  return carte;
}

void Feed::reconstruire(const std::deque<Activite>& activites) {
  for (Entree& e : entrees_) oublier(e);
  entrees_.clear();
  bati_.clear();
  positions_a_l_ecran_ = false;
  a_mesurer_ = 0;
  for (const Activite& a : activites) {
    entrees_.push_back({a});
    estimer(entrees_.back());
  }
  ajuster(suivre_);
}

void Feed::afficher(const std::deque<Activite>& activites) {
  // How many entries fell off the front, if what remains starts the new list.
  std::optional<std::size_t> retires;
  for (std::size_t k = 0; k <= entrees_.size(); ++k) {
    const std::size_t gardes = entrees_.size() - k;
    if (gardes > activites.size()) continue;
    bool pareil = true;
    for (std::size_t i = 0; i < gardes && pareil; ++i) pareil = entrees_[k + i].activite == activites[i];
    if (pareil) {
      retires = k;
      break;
    }
  }
  if (!retires || (*retires == entrees_.size() && !entrees_.empty())) {
    reconstruire(activites);
    return;
  }
  const bool suivre = suivre_ && a_la_fin() && activites.size() > entrees_.size() - *retires;
  for (std::size_t k = 0; k < *retires; ++k) {
    oublier(entrees_.front());
    entrees_.pop_front();
  }
  positions_a_l_ecran_ = false;
  std::vector<std::size_t> bati;
  for (const std::size_t i : bati_) {
    if (i >= *retires) bati.push_back(i - *retires);
  }
  bati_ = std::move(bati);
  a_mesurer_ -= std::min(a_mesurer_, *retires);
  for (std::size_t i = entrees_.size(); i < activites.size(); ++i) {
    entrees_.push_back({activites[i]});
    estimer(entrees_.back());
  }
  ajuster(suivre);
}

bool Feed::actualiser(std::size_t index, const Activite& a) {
  if (index >= entrees_.size() || entrees_[index].activite.id != a.id || a.id == 0) return false;
  const bool suivre = suivre_ && a_la_fin();
  Entree& e = entrees_[index];
  e.activite = a;
  oublier(e);
  estimer(e);
  a_mesurer_ = std::min(a_mesurer_, index);
  ajuster(suivre);
  return true;
}

}  // namespace nerio::app
