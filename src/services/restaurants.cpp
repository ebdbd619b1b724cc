#include "services/restaurants.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "core/json_file.h"
#include "core/plafonds.h"
#include "core/text.h"
#include "services/menu_chemin.h"

namespace nerio {

using Json = nlohmann::ordered_json;

const std::array<Categorie, 8> CATEGORIES = {{
    {"\U0001F354", "Fast-food", "Fast-food"},
    {"\U0001F355", "Pizza", "Pizza"},
    {"\U0001F32E", "Kebab", "Kebab"},
    {"\U0001F363", "Japonais", "Japonais"},
    {"\U0001F950", "Boulangerie", "Boulangerie"},
    {"\U0001F357", "Poulet", "Poulet"},
    {"\U0001F969", "Restaurant", "Restaurant"},
    {"\u2615", "Café", "Café"},
}};

const std::array<std::pair<const char*, CarteFidelite>, 2> FIDELITE_DEFAUT = {{
    {"Kebab du Coin", {0, 5, "Kebab gratuit"}},
    {"Pizza Palace", {0, 5, "Pizza gratuite"}},
}};

bool operator==(const Categorie& a, const Categorie& b) {
  return a.emoji == b.emoji && a.nom == b.nom && a.filtre == b.filtre;
}

bool operator==(const Restaurant& a, const Restaurant& b) {
  return a.id == b.id && a.nom == b.nom && a.type == b.type && a.emoji == b.emoji &&
         a.menu_image == b.menu_image && a.commandes_connectees == b.commandes_connectees;
}

bool operator==(const CarteFidelite& a, const CarteFidelite& b) {
  return a.points == b.points && a.max == b.max && a.reward == b.reward;
}

RestaurantStore::RestaurantStore(std::filesystem::path fichier_etat)
    : fichier_(std::move(fichier_etat)), fidelite_(etat_restaurants_defaut().fidelite) {
  _charger_etat();
}

RestaurantStore::~RestaurantStore() = default;

void RestaurantStore::_charger_etat() {
  nettoyer_temporaires(fichier_);  // left by a writer that was killed
  const auto contenu = lire_fichier(fichier_, PLAFOND_RESTAURANTS);
  if (!contenu) return;
  if (auto etat = etat_restaurants_depuis_texte(*contenu)) _adopter(std::move(*etat));
}

void RestaurantStore::_adopter(EtatRestaurants etat) {
  restaurants_ = std::move(etat.restaurants);
  for (auto& e : restaurants_)
    e.vue.menu_image = chemin_menu_depuis_fichier(e.vue.menu_image, fichier_.parent_path());
  favoris_ = std::move(etat.favoris);
  fidelite_ = std::move(etat.fidelite);
}

ResultatOperation RestaurantStore::_modifier(Changement changement) {
  std::lock_guard lock(mutex_);
  std::optional<FichierPartage> fichier;
  std::exception_ptr echec;
  try {
    fichier.emplace(fichier_, PLAFOND_RESTAURANTS);
  } catch (const std::system_error&) {
    echec = std::current_exception();
  }
  // A file that cannot be used leaves this process's state, which already
  // holds the changes not yet saved, as the base.
  bool depuis_disque = false;
  if (fichier) {
    if (const auto contenu = fichier->lire()) {
      if (auto etat = etat_restaurants_depuis_texte(*contenu)) {
        _adopter(std::move(*etat));
        depuis_disque = true;
      } else {
        fichier->illisible();
      }
    }
  }
  if (depuis_disque) {
    for (const auto& c : en_attente_) c();
  }
  auto [resultat, a_sauver] = changement();
  if (!a_sauver) return resultat;
  en_attente_.push_back(std::move(changement));
  if (echec) std::rethrow_exception(echec);
  fichier->ecrire(etat_restaurants_en_texte({restaurants_, favoris_, fidelite_}));
  en_attente_.clear();
  return resultat;
}

const RestaurantStore::Enregistrement* RestaurantStore::_par_nom(const std::string& nom) const {
  for (const auto& e : restaurants_) {
    if (e.vue.nom == nom) return &e;
  }
  return nullptr;
}

std::vector<Categorie> RestaurantStore::get_categories() {
  return {CATEGORIES.begin(), CATEGORIES.end()};
}

std::vector<Restaurant> RestaurantStore::get_tous_restaurants() const {
  std::lock_guard lock(mutex_);
  std::vector<Restaurant> out;
  out.reserve(restaurants_.size());
  for (const auto& e : restaurants_) out.push_back(e.vue);
  return out;
}

std::vector<Restaurant> RestaurantStore::rechercher_restaurants(const std::string& terme) const {
  const std::string t = text::minuscules(text::sans_blancs(terme));
  std::lock_guard lock(mutex_);
  std::vector<Restaurant> out;
  for (const auto& e : restaurants_) {
    if (t.empty() || text::contient(text::minuscules(e.vue.nom), t) ||
        text::contient(text::minuscules(e.vue.type), t)) {
      out.push_back(e.vue);
    }
  }
  return out;
}

std::vector<Restaurant> RestaurantStore::get_restaurants_par_categorie(const std::string& categorie) const {
  std::lock_guard lock(mutex_);
  std::vector<Restaurant> out;
  for (const auto& e : restaurants_) {
    if (e.vue.type == categorie) out.push_back(e.vue);
  }
  return out;
}

std::optional<Restaurant> RestaurantStore::get_restaurant_par_id(std::int64_t restaurant_id) const {
  std::lock_guard lock(mutex_);
  for (const auto& e : restaurants_) {
    if (e.a_id && e.vue.id == restaurant_id) return e.vue;
  }
  return std::nullopt;
}

std::optional<Restaurant> RestaurantStore::get_restaurant_par_nom(const std::string& nom_restaurant) const {
  std::lock_guard lock(mutex_);
  if (const auto* e = _par_nom(nom_restaurant)) return e->vue;
  return std::nullopt;
}

std::vector<std::string> RestaurantStore::get_favoris() const {
  std::lock_guard lock(mutex_);
  return favoris_;
}

std::vector<std::pair<std::string, CarteFidelite>> RestaurantStore::get_fidelite() const {
  std::lock_guard lock(mutex_);
  return fidelite_;
}

ResultatOperation RestaurantStore::ajouter_favori(const std::string& nom_restaurant) {
  return _modifier([this, nom_restaurant]() -> std::pair<ResultatOperation, bool> {
    if (_par_nom(nom_restaurant) == nullptr) return {{false, "Restaurant non trouvé"}, false};
    if (std::find(favoris_.begin(), favoris_.end(), nom_restaurant) != favoris_.end()) {
      return {{true, "⭐ " + nom_restaurant + " est déjà dans tes favoris."}, false};
    }
    favoris_.push_back(nom_restaurant);
    return {{true, "⭐ " + nom_restaurant + " ajouté aux favoris!"}, true};
  });
}

ResultatOperation RestaurantStore::ajouter_point(const std::string& nom_restaurant) {
  return _modifier([this, nom_restaurant]() -> std::pair<ResultatOperation, bool> {
    for (auto& [nom, carte] : fidelite_) {
      if (nom != nom_restaurant) continue;
      if (carte.points >= carte.max)
        return {{true, "🎉 Récompense disponible chez " + nom_restaurant + "!"}, false};
      ++carte.points;
      return {{true, "✅ +1 point chez " + nom_restaurant + "! (" + std::to_string(carte.points) + "/" +
                         std::to_string(carte.max) + ")"},
              true};
    }
    return {{false, "Restaurant non trouvé"}, false};
  });
}

ResultatOperation RestaurantStore::inscrire_restaurant(const std::string& nom, const std::string& categorie,
                                                       const std::string& menu_image) {
  return inscrire_restaurant(nom, categorie,
                             [menu_image](const std::vector<std::string>&) { return menu_image; });
}

ResultatOperation RestaurantStore::inscrire_restaurant(const std::string& nom, const std::string& categorie,
                                                       PlacerPhoto placer_photo) {
  const std::string nom_net = text::sans_blancs(nom);
  const auto cat = std::find_if(CATEGORIES.begin(), CATEGORIES.end(),
                                [&](const Categorie& c) { return c.filtre == categorie; });
  if (nom_net.empty() || cat == CATEGORIES.end()) return {false, "Nom ou catégorie invalide"};

  // A change may be made again after a failed save: the photo is placed once.
  auto place = std::make_shared<std::optional<std::string>>();
  return _modifier([this, nom_net, cat, categorie, placer_photo = std::move(placer_photo),
                    place]() -> std::pair<ResultatOperation, bool> {
    if (_par_nom(nom_net) != nullptr) return {{false, "Ce restaurant existe déjà"}, false};
    std::int64_t plus_grand = 0;
    for (const auto& e : restaurants_) plus_grand = std::max(plus_grand, e.vue.id);
    if (plus_grand == std::numeric_limits<std::int64_t>::max()) {
      throw std::runtime_error("plus aucun identifiant de restaurant libre");
    }
    if (!*place) {
      std::vector<std::string> photos;
      for (const auto& e : restaurants_) photos.push_back(e.vue.menu_image);
      *place = placer_photo(photos);
    }
    const std::string& menu_image = **place;

    Enregistrement e;
    e.vue = {plus_grand + 1, nom_net, cat->filtre, cat->emoji, menu_image, false};
    e.a_id = true;
    e.brut = Json::object();
    e.brut["id"] = e.vue.id;
    e.brut["nom"] = e.vue.nom;
    e.brut["type"] = e.vue.type;
    e.brut["emoji"] = e.vue.emoji;
    e.brut["menu_image"] = chemin_menu_pour_fichier(e.vue.menu_image, fichier_.parent_path());
    e.brut["commandes_connectees"] = false;
    restaurants_.push_back(std::move(e));
    return {{true, nom_net + " a été ajouté dans " + categorie + "."}, true};
  });
}

}  // namespace nerio
