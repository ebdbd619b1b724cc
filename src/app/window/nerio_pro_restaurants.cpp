// The restaurants page and its registration windows.
#include "app/pages/inscription_restaurant.h"
#include "app/pages/menu_photo.h"
#include "app/window/nerio_pro.h"

namespace nerio {

using namespace app;

// A store supplied by the services comes first. Otherwise the window creates its own on the first
// call and keeps it, so that the page and the registration windows work on the same store.
RestaurantStore& NerioPro::_restaurants() {
  if (services_.restaurants != nullptr) return *services_.restaurants;
  if (!restaurants_propres_)
    restaurants_propres_ = std::make_unique<RestaurantStore>(services_.chemins.restaurants_file());
  return *restaurants_propres_;
}

void NerioPro::creer_page_restaurants() {
  nettoyer_copies_abandonnees(services_.chemins.menus_dir());
  page_rest_ = new PageRestaurants(couleurs_, _restaurants());
  connect(page_rest_, &PageRestaurants::inscription_demandee, this, &NerioPro::ouvrir_inscription_restaurant);
}

void NerioPro::afficher_restaurants(const std::vector<Restaurant>& restaurants) {
  // page_rest_ is set by creer_page_restaurants, so the page has to be built before the pointer is
  // used. The two methods below follow the same order.
  construire_page(QStringLiteral("restaurants"));
  page_rest_->afficher_restaurants(restaurants);
}

void NerioPro::rechercher_restaurants() {
  construire_page(QStringLiteral("restaurants"));
  page_rest_->rechercher_restaurants();
}

void NerioPro::filtrer_restaurants(const QString& filtre) {
  construire_page(QStringLiteral("restaurants"));
  page_rest_->filtrer_restaurants(filtre);
}

void NerioPro::ouvrir_inscription_restaurant() {
  // The request is not remembered: after signing in, the user has to ask for the registration
  // again, because _connexion_google_ok only closes the dialogue.
  if (!est_connecte()) {
    ajouter_carte(QStringLiteral("🔒"), QStringLiteral("Connexion requise"),
                  QStringLiteral("Connecte le compte qui représente légalement le commerce."));
    afficher_connexion_demarrage();
    return;
  }
  auto* fenetre = new FenetreInscription(couleurs_, _restaurants(), services_.chemins.menus_dir(), this);
  connect(fenetre, &FenetreInscription::activite, this,
          [this](const QString& emoji, const QString& titre, const QString& texte, Statut statut) {
            ajouter_carte(emoji, titre, texte, statut);
          });
  // The full list is read again from the store, so the page shows the new restaurant along with
  // the others.
  connect(fenetre, &FenetreInscription::inscrit, this,
          [this] { afficher_restaurants(_restaurants().get_tous_restaurants()); });
  fenetre->show();
}

}  // namespace nerio
