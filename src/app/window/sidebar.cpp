#include "app/window/sidebar.h"

#include <QEvent>
#include <QFontInfo>
#include <QLayoutItem>
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/drawing/emoji.h"

namespace nerio::app {
namespace {

Cadre* separateur(const Palette& c) {
  auto* s = new Cadre(c.gray);
  s->setFixedHeight(1);
  return s;
}

// Where "Segoe UI" is missing its replacement is often wider. Only then, and
// only when a row would be cut, every row gets the same smaller size (in half
// points, down to 8): the menu keeps one size for all its rows.
void taille_commune(const std::vector<QLabel*>& labels, int largeur) {
  if (labels.empty() || QFontInfo(labels.front()->font()).family() == labels.front()->font().family()) return;
  QFont f = labels.front()->font();
  const auto coupe = [&](const QFont& essai) {
    return std::any_of(labels.begin(), labels.end(), [&](QLabel* l) {
      return std::lround(mesurer_ligne(essai, l->text(), l->devicePixelRatioF()).largeur) > largeur;
    });
  };
  while (coupe(f) && f.pointSizeF() > 8.0) f.setPointSizeF(f.pointSizeF() - 0.5);
  for (QLabel* l : labels) l->setFont(f);
}

}  // namespace

Sidebar::Sidebar(const Palette& c, const std::optional<QImage>& photo_google, QWidget* parent)
    : Cadre(c.bg_sidebar, Palette::sidebar_outline, parent), couleurs_(c) {
  setObjectName(QStringLiteral("sidebar"));
  setFixedWidth(LARGEUR_SIDEBAR);
  QVBoxLayout* l = colonne(this, QMargins(1, 1, 1, 1));

  // Logo: the glyph, then the name over the motto.
  auto* logo = new QWidget;
  QHBoxLayout* logo_l = rangee(logo);
  logo_l->addWidget(etiquette(QStringLiteral("ϟ"), c.blue, police(30, true)), 0, Qt::AlignVCenter);
  auto* noms = new QWidget;
  QVBoxLayout* noms_l = colonne(noms, QMargins(10, 0, 10, 0));
  noms_l->addStretch();
  noms_l->addWidget(etiquette(QStringLiteral("NERIA"), c.white, police(17, true)));
  noms_l->addWidget(etiquette(QStringLiteral("INTELLIGENCE EN ACTION"), c.gray, police(7, true)));
  noms_l->addStretch();
  logo_l->addWidget(noms);
  logo_l->addStretch();
  etendus_.push_back(noms);
  placer(l, logo, QMargins(18, 22, 18, 12));
  placer(l, separateur(c), QMargins(20, 10, 20, 10));

  google_button_ = new BoutonPlat(
      QStringLiteral("Continuer avec Google"),
      StyleBouton{Palette::pure_white, Palette::google_text, Palette::google_pressed, Palette::google_text,
                  police(9, true), QMargins(0, 6, 0, 6), Palette::google_outline});
  google_button_->setObjectName(QStringLiteral("google_button"));
  google_button_->setCursor(Qt::PointingHandCursor);
  if (photo_google) {
    google_button_->set_image(*photo_google);
    google_button_->setText(QString());
  }
  connect(google_button_, &QAbstractButton::clicked, this, &Sidebar::connexion_demandee);
  placer(l, google_button_, QMargins(12, 0, 12, 8));
  google_compact_ = new BoutonPlat(
      QStringLiteral("G"), StyleBouton{Palette::pure_white, Palette::google_text, Palette::google_pressed,
                                       Palette::google_text, police(11, true), QMargins(0, 4, 0, 4),
                                       Palette::google_outline});
  google_compact_->setObjectName(QStringLiteral("google_button_compact"));
  google_compact_->setCursor(Qt::PointingHandCursor);
  google_compact_->setToolTip(QStringLiteral("Continuer avec Google"));
  google_compact_->hide();
  connect(google_compact_, &QAbstractButton::clicked, this, &Sidebar::connexion_demandee);
  placer(l, google_compact_, QMargins(12, 0, 12, 8));

  for (const EntreeMenu& e : MENU) {
    const QString page = QString::fromUtf8(e.page);
    auto* ligne = new Cadre(c.bg_sidebar);
    ligne->setObjectName(QStringLiteral("menu_") + page);
    ligne->setCursor(Qt::PointingHandCursor);
    auto* label = etiquette(
        QStringLiteral("  ") + QString::fromUtf8(e.emoji) + QLatin1Char(' ') + QString::fromUtf8(e.label),
        c.white, police(11));
    label->setObjectName(QStringLiteral("menu_label_") + page);
    rangs_.push_back(label);
    textes_.emplace_back(label->text(), QString::fromUtf8(e.emoji));
    colorer(label, c.white, c.bg_sidebar);
    QVBoxLayout* ll = colonne(ligne);
    placer(ll, label, QMargins(10, 8, 10, 8));
    connect(ligne, &Cadre::clique, this, [this, page] { emit page_demandee(page); });
    menu_labels_[page] = {ligne, label};
    placer(l, ligne, QMargins(10, 2, 10, 2));
  }

  auto* fin_menu = separateur(c);
  placer(l, fin_menu, QMargins(20, 10, 20, 6));
  auto* titre_historique = etiquette(QStringLiteral("  HISTORIQUE"), c.gray, police(8, true));
  placer(l, titre_historique, QMargins(16, 0, 16, 4));

  historique_sidebar_ = new Cadre(c.bg_sidebar);
  historique_sidebar_->setObjectName(QStringLiteral("historique_sidebar"));
  colonne(historique_sidebar_);
  placer(l, historique_sidebar_, QMargins(10, 0, 10, 0));

  // The status box stays at the bottom edge whatever sits above it.
  l->addStretch(1);
  auto* statut = new Cadre(Palette::status_box_bg, Palette::status_box_outline);
  statut->setObjectName(QStringLiteral("statut_core"));
  QVBoxLayout* sl = colonne(statut, QMargins(13, 11, 13, 11));
  sl->addWidget(etiquette(QStringLiteral("●  NERIA CORE"), c.green, police(9, true)));
  sl->addSpacing(3);
  sl->addWidget(etiquette(QStringLiteral("Système opérationnel"), c.white, police(8)));
  placer(l, statut, QMargins(14, 16, 14, 16));
  etendus_.insert(etendus_.end(), {fin_menu, titre_historique, historique_sidebar_, statut});
}

void Sidebar::compacter(bool compact) {
  if (compact == compact_) return;
  compact_ = compact;
  setFixedWidth(compact ? LARGEUR_SIDEBAR_COMPACTE : LARGEUR_SIDEBAR);
  for (QWidget* w : etendus_) w->setVisible(!compact);
  google_button_->setVisible(!compact);
  google_compact_->setVisible(compact);
  for (std::size_t i = 0; i < rangs_.size(); ++i) {
    QLabel* label = rangs_[i];
    const auto& [complet, emoji] = textes_[i];
    label->setText(compact ? emoji : complet);
    label->setAlignment(compact ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    const QString aide = compact ? complet.trimmed().section(QLatin1Char(' '), 1, -1) : QString();
    label->setToolTip(aide);
    label->parentWidget()->setToolTip(aide);
    // Shorter rows: nine of them fit a 540-pixel screen with the logo.
    if (QLayoutItem* boite = label->parentWidget()->layout()->itemAt(0); boite != nullptr && boite->layout()) {
      boite->layout()->setContentsMargins(compact ? QMargins(4, 5, 4, 5) : QMargins(10, 8, 10, 8));
    }
  }
}

bool Sidebar::event(QEvent* e) {
  if (e->type() == QEvent::Polish && !rangs_ajustes_) {
    rangs_ajustes_ = true;
    taille_commune(rangs_, LARGEUR_SIDEBAR - 2 - 40);
  }
  return Cadre::event(e);
}

void Sidebar::surligner(const QString& page) {
  for (auto& [id, ligne] : menu_labels_) {
    const bool actif = id == page;
    const QColor fond = actif ? couleurs_.dark_card : couleurs_.bg_sidebar;
    ligne.first->set_fond(fond);
    colorer(ligne.second, actif ? couleurs_.gold : couleurs_.white, fond);
  }
}

void Sidebar::afficher_historique(const std::vector<std::pair<QString, QString>>& boutons) {
  QLayout* l = historique_sidebar_->layout();
  while (QLayoutItem* item = l->takeAt(0)) {
    if (QWidget* w = item->widget()) delete w;
    if (QLayout* sous = item->layout()) {
      while (QLayoutItem* i2 = sous->takeAt(0)) {
        delete i2->widget();
        delete i2;
      }
    }
    delete item;
  }
  auto* colonne_l = static_cast<QVBoxLayout*>(l);
  for (const auto& [id, texte] : boutons) {
    auto* b =
        new BoutonPlat(texte, StyleBouton{couleurs_.bg_sidebar, Palette::history_text, Palette::dark_card,
                                          Palette::pure_white, police(8), QMargins(2, 4, 2, 4), std::nullopt,
                                          Qt::AlignLeft | Qt::AlignVCenter});
    b->setObjectName(QStringLiteral("historique_bouton"));
    b->setProperty("conversation_id", id);
    b->setCursor(Qt::PointingHandCursor);
    connect(b, &QAbstractButton::clicked, this, [this, id = id] { emit conversation_demandee(id); });
    placer(colonne_l, b, QMargins(0, 1, 0, 1));
  }
}

}  // namespace nerio::app
