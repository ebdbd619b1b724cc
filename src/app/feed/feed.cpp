#include "app/feed/feed.h"

#include <QEvent>
#include <QScrollBar>
#include <QShowEvent>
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
// The widest an entry asks for: a bubble wrapped at full width, with its
// margins, outline and padding. Cards fill the same width.
const int LARGEUR_ENTREES = MARGES_BULLE_USER.left() + MARGES_BULLE_USER.right() + 2 + INTERNE_BULLE.left() +
                            INTERNE_BULLE.right() + ENVELOPPE_BULLE;

}  // namespace

Feed::Feed(const Palette& c, QWidget* parent) : QWidget(parent), couleurs_(c) {
  setObjectName(QStringLiteral("feed"));
  QVBoxLayout* l = colonne(this);
  activites_canvas = defilement_vertical(c.bg, false, Qt::ScrollBarAlwaysOn);  // width: ajuster
  activites_canvas->setObjectName(QStringLiteral("activites_canvas"));
  activites_inner = new Cadre(c.bg);
  activites_inner->setObjectName(QStringLiteral("activites_inner"));
  colonne(activites_inner);
  activites_canvas->setWidget(activites_inner);
  l->addWidget(activites_canvas);
  activites_inner->resize(0, 0);
  activites_canvas->viewport()->installEventFilter(this);
  activites_inner->installEventFilter(this);
}

bool Feed::eventFilter(QObject* objet, QEvent* e) {
  const bool vue = objet == activites_canvas->viewport() && e->type() == QEvent::Resize;
  const bool contenu = objet == activites_inner && e->type() == QEvent::LayoutRequest;
  if (vue || contenu) ajuster();
  return QWidget::eventFilter(objet, e);
}

void Feed::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Blocks made while the page was hidden get their places now.
  ajuster();
}

void Feed::ajuster() {
  // As wide as the entries ask, but never wider than what is visible, so
  // that entries wrap instead of running past the right edge.
  const int largeur = std::max(1, std::min(LARGEUR_ENTREES, activites_canvas->viewport()->width()));
  QLayout* l = activites_inner->layout();
  const int hauteur = l->hasHeightForWidth() ? l->totalHeightForWidth(largeur) : l->totalSizeHint().height();
  if (activites_inner->size() == QSize(largeur, hauteur)) return;
  const int position = activites_canvas->verticalScrollBar()->value();
  activites_inner->resize(largeur, hauteur);
  activites_canvas->verticalScrollBar()->setValue(position);
}

QWidget* Feed::bulle(const Activite& a) {
  const bool user = a.genre == Genre::bulle_user;
  // The row's margins (12 around, 80 on the open side) belong to the bubble.
  Bulle::Style style{user ? Palette::user_bubble : Palette::dark_card,
                     user ? Palette::navy_outline : Palette::card_outline,
                     user ? Palette::user_header : Palette::cyan,
                     Palette::bubble_text,
                     police(9, true),
                     police(12),
                     user ? MARGES_BULLE_USER : MARGES_BULLE_NERIA,
                     INTERNE_BULLE,
                     user};
  auto* b = new Bulle(user ? QStringLiteral("👤 Vous") : QStringLiteral("ϟ Neria"), a.texte, style);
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
  bas->addWidget(copier_b);
  bas->addSpacing(5);
  bas->addWidget(parler_b);
  l->addLayout(bas);
  return carte;
}

QWidget* Feed::ajouter_bloc(QWidget* contenu, const Activite& a) {
  auto* l = static_cast<QVBoxLayout*>(contenu->layout());
  QWidget* bloc = nullptr;
  if (a.genre != Genre::carte) {
    bloc = bulle(a);
    l->addWidget(bloc);  // spans the row; the bubble draws itself on its side
  } else {
    bloc = carte(a);
    placer(l, bloc, QMargins(3, 5, 3, 5));
  }
  // Shown now, so the layout counts it even while the page is hidden.
  bloc->show();
  return bloc;
}

void Feed::reconstruire(const std::deque<Activite>& activites) {
  const int position = activites_canvas->verticalScrollBar()->value();
  // A new container built off screen, then swapped in: no relayout of the
  // visible feed per widget created or destroyed.
  auto* contenu = new QWidget;
  contenu->setObjectName(QStringLiteral("activites_contenu"));
  colonne(contenu);
  std::deque<Bloc> blocs;
  for (const Activite& a : activites) blocs.push_back({a, ajouter_bloc(contenu, a)});
  delete contenu_;
  contenu_ = contenu;
  blocs_ = std::move(blocs);
  contenu->setParent(activites_inner);
  activites_inner->layout()->addWidget(contenu);
  contenu->show();
  ajuster();
  activites_canvas->verticalScrollBar()->setValue(position);
}

void Feed::afficher(const std::deque<Activite>& activites) {
  // How many blocks fell off the front, if what remains starts the new list.
  std::optional<std::size_t> retires;
  for (std::size_t k = 0; contenu_ != nullptr && k <= blocs_.size(); ++k) {
    const std::size_t gardes = blocs_.size() - k;
    if (gardes > activites.size()) continue;
    bool pareil = true;
    for (std::size_t i = 0; i < gardes && pareil; ++i) pareil = blocs_[k + i].activite == activites[i];
    if (pareil) {
      retires = k;
      break;
    }
  }
  if (!retires || (*retires == blocs_.size() && !blocs_.empty())) {
    reconstruire(activites);
    return;
  }
  const int position = activites_canvas->verticalScrollBar()->value();
  QLayout* l = contenu_->layout();
  for (std::size_t k = 0; k < *retires; ++k) {
    delete blocs_.front().widget;
    delete l->takeAt(0);
    blocs_.pop_front();
  }
  for (std::size_t i = blocs_.size(); i < activites.size(); ++i) {
    blocs_.push_back({activites[i], ajouter_bloc(contenu_, activites[i])});
  }
  ajuster();
  activites_canvas->verticalScrollBar()->setValue(position);
}

bool Feed::actualiser(std::size_t index, const Activite& a) {
  if (contenu_ == nullptr || index >= blocs_.size() || blocs_[index].activite.id != a.id || a.id == 0)
    return false;
  const int position = activites_canvas->verticalScrollBar()->value();
  QWidget* ancien = blocs_[index].widget;
  QWidget* nouveau = a.genre != Genre::carte ? bulle(a) : carte(a);
  delete contenu_->layout()->replaceWidget(ancien, nouveau);
  delete ancien;
  nouveau->show();
  blocs_[index] = {a, nouveau};
  activites_inner->adjustSize();
  activites_canvas->verticalScrollBar()->setValue(position);
  return true;
}

}  // namespace nerio::app
