#include "app/pages/restaurants_page.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/model/qtexte.h"
#include "app/pages/commun.h"
#include "app/pages/disposition_fluide.h"
#include "app/pages/restaurant_carte.h"
#include "app/pages/selection_au_clic.h"
#include "core/path_text.h"
#include "core/text.h"

namespace nerio::app {
namespace {

namespace fs = std::filesystem;

}  // namespace

PageRestaurants::PageRestaurants(const Palette& c, RestaurantStore& store, QWidget* parent)
    : Cadre(c.bg, std::nullopt, parent), couleurs_(c), store_(store) {
  setObjectName(QStringLiteral("page_rest"));
  QVBoxLayout* l = colonne(this);
  placer(l, etiquette(QStringLiteral("🍽️ RESTAURANTS"), c.gold, police(18, true)),
         QMargins(0, 15, 0, 15), Qt::AlignHCenter);
  placer(
      l,
      etiquette(QStringLiteral("Choisis une catégorie ou recherche simplement un nom."), c.gray, police(11)),
      QMargins(), Qt::AlignHCenter);

  inscrire_button_ = new BoutonPlat(QStringLiteral("＋ Inscrire mon restaurant"),
                                    {c.blue, Palette::pure_white, c.blue.darker(120), Palette::pure_white,
                                     police(9, true), QMargins(10, 4, 10, 4), std::nullopt, Qt::AlignCenter});
  inscrire_button_->setObjectName(QStringLiteral("rest_inscrire"));
  inscrire_button_->setCursor(Qt::PointingHandCursor);
  connect(inscrire_button_, &QAbstractButton::clicked, this, &PageRestaurants::inscription_demandee);
  placer(l, inscrire_button_, QMargins(0, 10, 0, 2), Qt::AlignHCenter);

  // Search bar. Return in the entry starts nothing: only the button searches.
  auto* barre = new Cadre(c.dark_card);
  barre->setObjectName(QStringLiteral("rest_barre"));
  QHBoxLayout* bl = rangee(barre, QMargins(10, 8, 10, 8));
  rest_search_ = new QLineEdit(QString::fromUtf8(TEXTE_RECHERCHE_DEPART));
  rest_search_->setObjectName(QStringLiteral("rest_search"));
  selectionner_au_premier_clic(rest_search_);
  rest_search_->setFont(police(11));
  QPalette pal = rest_search_->palette();
  pal.setColor(QPalette::Base, c.bg);
  pal.setColor(QPalette::Text, c.white);  // the insertion cursor is drawn in the text colour
  rest_search_->setPalette(pal);
  bl->addWidget(rest_search_, 1);
  rest_search_button_ =
      bouton_releve(QStringLiteral("Rechercher"), c.blue, Palette::pure_white, police(10, true));
  rest_search_button_->setObjectName(QStringLiteral("rest_search_button"));
  connect(rest_search_button_, &QPushButton::clicked, this, &PageRestaurants::rechercher_restaurants);
  bl->addSpacing(5);
  bl->addWidget(rest_search_button_);
  bl->addSpacing(5);
  placer(l, barre, QMargins(20, 10, 20, 10));

  // Category buttons; at a narrow width they continue on a second line.
  auto* rangee_cat = new Cadre(c.bg);
  rangee_cat->setObjectName(QStringLiteral("rest_categories"));
  auto* flux = new DispositionFluide(3, rangee_cat);
  for (const Categorie& cat : RestaurantStore::get_categories()) {
    auto* b = new BoutonPlat(q(cat.emoji) + QLatin1Char(' ') + q(cat.nom),
                             {c.dark_card, c.white, Palette::raised, c.white, police(9), QMargins(8, 4, 8, 4),
                              std::nullopt, Qt::AlignCenter});
    b->setObjectName(QStringLiteral("rest_categorie"));
    b->setProperty("filtre", q(cat.filtre));
    b->setCursor(Qt::PointingHandCursor);
    const QString filtre = q(cat.filtre);
    connect(b, &QAbstractButton::clicked, this, [this, filtre] { filtrer_restaurants(filtre); });
    flux->addWidget(b);
    boutons_categories_.push_back(b);
  }
  placer(l, rangee_cat, QMargins(20, 5, 20, 5));

  rest_canvas_ = defilement_vertical(c.bg, true, Qt::ScrollBarAlwaysOn);  // the cards take the list's width
  rest_canvas_->setObjectName(QStringLiteral("rest_canvas"));
  rest_canvas_->setFocusPolicy(Qt::NoFocus);
  rest_inner_ = new Cadre(c.bg);
  rest_inner_->setObjectName(QStringLiteral("rest_inner"));
  colonne(rest_inner_);
  rest_canvas_->setWidget(rest_inner_);
  auto* zone = new QHBoxLayout;
  zone->setContentsMargins(15, 5, 15, 5);
  zone->addWidget(rest_canvas_);
  l->addLayout(zone, 1);

  afficher_restaurants(store_.get_tous_restaurants());
}

QWidget* PageRestaurants::carte(const Restaurant& r) {
  std::optional<QImage> vignette;
  if (!r.menu_image.empty()) vignette = vignettes_.vignette(chemin_utf8(r.menu_image));
  if (vignette) menu_photos_.push_back(*vignette);
  return new CarteRestaurant(
      q(r.emoji), q(r.nom), q(r.type), std::move(vignette),
      {couleurs_.dark_card, Palette::mist, couleurs_.white, couleurs_.gray, police(12, true), police(9)});
}

void PageRestaurants::afficher_restaurants(const std::vector<Restaurant>& restaurants) {
  // Removed at once, not later: the list must never show old and new cards together.
  QLayout* l = rest_inner_->layout();
  while (QLayoutItem* e = l->takeAt(0)) {
    if (QLayout* sous = e->layout()) {
      while (QLayoutItem* f = sous->takeAt(0)) {
        delete f->widget();
        delete f;
      }
    }
    delete e->widget();
    delete e;
  }
  menu_photos_.clear();
  // Photos not seen before are decoded together, on several threads.
  std::vector<fs::path> photos;
  for (const Restaurant& r : restaurants) {
    if (!r.menu_image.empty()) photos.push_back(chemin_utf8(r.menu_image));
  }
  vignettes_.preparer(photos);
  auto* colonne_cartes = static_cast<QVBoxLayout*>(l);
  if (restaurants.empty()) {
    auto* vide = etiquette(QString::fromUtf8(TEXTE_LISTE_VIDE), couleurs_.gray, police(11));
    vide->setObjectName(QStringLiteral("rest_vide"));
    placer(colonne_cartes, vide, QMargins(0, 30, 0, 30), Qt::AlignHCenter);
  } else {
    for (const Restaurant& r : restaurants) placer(colonne_cartes, carte(r), QMargins(5, 5, 5, 5));
  }
  colonne_cartes->addStretch(1);
}

void PageRestaurants::rechercher_restaurants() {
  const std::string terme = text::sans_blancs(rest_search_->text().toStdString());
  if (terme.empty() || text::contient(text::minuscules(terme), "rechercher")) {
    afficher_restaurants(store_.get_tous_restaurants());
    return;
  }
  afficher_restaurants(store_.rechercher_restaurants(terme));
}

void PageRestaurants::filtrer_restaurants(const QString& filtre) {
  afficher_restaurants(store_.get_restaurants_par_categorie(filtre.toStdString()));
}

}  // namespace nerio::app
