#pragma once
// The restaurants page: a search bar, one button per category and the list of
// registered restaurants drawn as cards, with a thumbnail of their menu photo.
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QString>
#include <vector>

#include "app/drawing/palette.h"
#include "app/drawing/vignettes.h"
#include "app/drawing/widgets.h"
#include "services/restaurants.h"

namespace nerio::app {

inline constexpr const char* TEXTE_RECHERCHE_DEPART = "Rechercher un nom de restaurant...";
inline constexpr const char* TEXTE_LISTE_VIDE = "Aucun restaurant inscrit dans cette catégorie.";

class PageRestaurants : public Cadre {
  Q_OBJECT
 public:
  PageRestaurants(const Palette& couleurs, RestaurantStore& store, QWidget* parent = nullptr);

  // Rebuilds every card (thumbnails come from the cache when the photo is unchanged).
  void afficher_restaurants(const std::vector<Restaurant>& restaurants);
  // The trimmed entry: everyone when it is empty or holds "rechercher" (the
  // starting text does), else the store's search.
  void rechercher_restaurants();
  void filtrer_restaurants(const QString& filtre);

  QLineEdit* rest_search() const { return rest_search_; }
  QPushButton* rest_search_button() const { return rest_search_button_; }
  BoutonPlat* inscrire_button() const { return inscrire_button_; }
  const std::vector<BoutonPlat*>& boutons_categories() const { return boutons_categories_; }
  QScrollArea* rest_canvas() const { return rest_canvas_; }
  QWidget* rest_inner() const { return rest_inner_; }
  const std::vector<QImage>& menu_photos() const { return menu_photos_; }
  const CacheVignettes& vignettes() const { return vignettes_; }
  // The next drawing decodes every photo again, as at the first one.
  void oublier_vignettes() { vignettes_ = CacheVignettes(); }

 signals:
  void inscription_demandee();

 private:
  QWidget* carte(const Restaurant& r);

  const Palette& couleurs_;
  RestaurantStore& store_;
  QLineEdit* rest_search_ = nullptr;
  QPushButton* rest_search_button_ = nullptr;
  BoutonPlat* inscrire_button_ = nullptr;
  std::vector<BoutonPlat*> boutons_categories_;
  QScrollArea* rest_canvas_ = nullptr;
  QWidget* rest_inner_ = nullptr;
  std::vector<QImage> menu_photos_;
  CacheVignettes vignettes_;
};

}  // namespace nerio::app
