#include "app/window/disposition_compacte.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>

#include "app/drawing/palette.h"
#include "app/drawing/widgets.h"
#include "app/window/dashboard.h"
#include "app/window/sidebar.h"

namespace nerio::app {

namespace {
constexpr int MARGE_BOUTON = 6;
}  // namespace

DispositionCompacte::DispositionCompacte(QWidget* fenetre, Sidebar* sidebar, QWidget* dashboard,
                                         Dashboard* tableau, QHBoxLayout* colonnes)
    : QObject(fenetre), fenetre_(fenetre), sidebar_(sidebar), dashboard_(dashboard), colonnes_(colonnes) {
  tiroir_ = defilement_vertical(Palette::bg_dashboard, false, Qt::ScrollBarAsNeeded);
  tiroir_->setParent(fenetre);
  tiroir_->setObjectName(QStringLiteral("tiroir_tableau"));
  tiroir_->setFrameShape(QFrame::NoFrame);
  tiroir_->hide();
  bouton_ = new BoutonPlat(QStringLiteral("📊"),
                           StyleBouton{Palette::button_bg, Palette::white, Palette::button_pressed,
                                       Palette::pure_white, police(12), QMargins(8, 3, 8, 3), Palette::card_outline},
                           fenetre);
  bouton_->setObjectName(QStringLiteral("bouton_tableau"));
  bouton_->setToolTip(QStringLiteral("Tableau de bord"));
  bouton_->setCursor(Qt::PointingHandCursor);
  bouton_->hide();
  connect(bouton_, &QAbstractButton::clicked, this, [this] { ouvrir_tiroir(!tiroir_ouvert()); });
  // A choice made in the drawer, or a page asked for, shows the page.
  connect(sidebar, &Sidebar::page_demandee, this, [this] { ouvrir_tiroir(false); });
  connect(tableau, &Dashboard::page_demandee, this, [this] { ouvrir_tiroir(false); });
  connect(tableau, &Dashboard::focus_chat_demande, this, [this] { ouvrir_tiroir(false); });
  fenetre->installEventFilter(this);
  appliquer();
}

bool DispositionCompacte::tiroir_ouvert() const {
  return compact_ && tiroir_->isVisible();
}

void DispositionCompacte::ouvrir_tiroir(bool ouvert) {
  if (!compact_) return;
  tiroir_->setVisible(ouvert);
  if (ouvert) {
    placer_flottants();
    tiroir_->raise();
    bouton_->raise();
  }
}

bool DispositionCompacte::eventFilter(QObject* objet, QEvent* e) {
  if (objet == fenetre_ && (e->type() == QEvent::Resize || e->type() == QEvent::Show)) appliquer();
  return false;
}

void DispositionCompacte::appliquer() {
  const bool compact = fenetre_->width() < LARGEUR_PLEINE || fenetre_->height() < HAUTEUR_PLEINE;
  if (compact != compact_) {
    compact_ = compact;
    sidebar_->compacter(compact);
    if (compact) {
      colonnes_->removeWidget(dashboard_);
      tiroir_->setWidget(dashboard_);  // the drawer scrolls what a short screen cannot hold
      dashboard_->show();
    } else {
      tiroir_->takeWidget();
      tiroir_->hide();
      colonnes_->addWidget(dashboard_);
      dashboard_->show();
    }
    bouton_->setVisible(compact);
  }
  if (compact_) placer_flottants();
}

void DispositionCompacte::placer_flottants() {
  const QSize b = bouton_->sizeHint();
  bouton_->setGeometry(fenetre_->width() - b.width() - MARGE_BOUTON, MARGE_BOUTON, b.width(), b.height());
  bouton_->raise();
  // Below the button, along the right edge, as tall as the window allows.
  const int haut = b.height() + 2 * MARGE_BOUTON;
  const int barre = tiroir_->verticalScrollBar()->sizeHint().width();
  const int largeur = LARGEUR_DASHBOARD + barre;
  tiroir_->setGeometry(fenetre_->width() - largeur, haut, largeur, fenetre_->height() - haut);
}

}  // namespace nerio::app
