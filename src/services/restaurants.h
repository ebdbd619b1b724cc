#pragma once
// The local restaurant directory: registered restaurants, favourites and the two
// fixed loyalty cards. One state record in memory for the whole run, loaded
// once from its file and rewritten whole after every change.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nerio {

struct Categorie {
  std::string emoji;   // shown on the button and given to its restaurants
  std::string nom;     // the button's label
  std::string filtre;  // the value stored in a restaurant's `type`
};

struct Restaurant {
  std::int64_t id = 0;  // 0 for a loaded record without a whole-number id
  std::string nom;
  std::string type;
  std::string emoji;
  std::string menu_image;  // empty when the registration had no photo
  bool commandes_connectees = false;
};

struct CarteFidelite {
  int points = 0;
  int max = 0;
  std::string reward;
};

bool operator==(const Categorie& a, const Categorie& b);
bool operator==(const Restaurant& a, const Restaurant& b);
bool operator==(const CarteFidelite& a, const CarteFidelite& b);

extern const std::array<Categorie, 8> CATEGORIES;
extern const std::array<std::pair<const char*, CarteFidelite>, 2> FIDELITE_DEFAUT;

// Pair (success flag, French message) of the changing operations.
struct ResultatOperation {
  bool succes = false;
  std::string message;
};

// The state as "restaurants_state.json" holds it (restaurants_fichier.cpp).
struct RestaurantEnregistre {
  Restaurant vue;
  bool a_id = false;            // the record holds a whole-number id
  nlohmann::ordered_json brut;  // written back as it was loaded, unknown keys included
};
struct EtatRestaurants {
  std::vector<RestaurantEnregistre> restaurants;
  std::vector<std::string> favoris;
  std::vector<std::pair<std::string, CarteFidelite>> fidelite;  // always the two default cards
};
EtatRestaurants etat_restaurants_defaut();
// The state a file's text gives, or nothing when the text cannot be used (not
// JSON, not UTF-8, not an object, nested deeper than the JSON bound).
std::optional<EtatRestaurants> etat_restaurants_depuis_texte(std::string_view texte);
// The file's exact text: two-space indent, UTF-8 as itself, platform line ends.
std::string etat_restaurants_en_texte(const EtatRestaurants& etat);

class RestaurantStore {
 public:
  // Loads the state file; a missing or unusable file gives the default state.
  // Nothing is written until the first change.
  explicit RestaurantStore(std::filesystem::path fichier_etat);

  static std::vector<Categorie> get_categories();

  std::vector<Restaurant> get_tous_restaurants() const;
  // Trimmed, lower-cased plain substring of the lower-cased name or type.
  std::vector<Restaurant> rechercher_restaurants(const std::string& terme) const;
  std::vector<Restaurant> get_restaurants_par_categorie(const std::string& categorie) const;
  std::optional<Restaurant> get_restaurant_par_id(std::int64_t restaurant_id) const;
  std::optional<Restaurant> get_restaurant_par_nom(const std::string& nom_restaurant) const;
  std::vector<std::string> get_favoris() const;
  std::vector<std::pair<std::string, CarteFidelite>> get_fidelite() const;

  // The changing operations hold the file's lock, take up the state as it is
  // on disk (another process may have changed it), apply their change to it
  // and save it right away, so no process undoes another's change. A save
  // that fails throws std::system_error; the change then stays in memory and
  // the file keeps its previous content.
  ResultatOperation ajouter_favori(const std::string& nom_restaurant);
  ResultatOperation ajouter_point(const std::string& nom_restaurant);
  ResultatOperation inscrire_restaurant(const std::string& nom, const std::string& categorie,
                                        const std::string& menu_image = {});
  // Puts the menu photo in place and gives the path the store keeps. Called
  // under the file's lock with the photos the store names as it is on disk,
  // so that two processes never choose the same file; only when the
  // registration is accepted, and once. What it throws ends the registration.
  using PlacerPhoto = std::function<std::string(const std::vector<std::string>& photos_du_magasin)>;
  ResultatOperation inscrire_restaurant(const std::string& nom, const std::string& categorie,
                                        PlacerPhoto placer_photo);

  const std::filesystem::path& fichier() const { return fichier_; }

  ~RestaurantStore();
  RestaurantStore(const RestaurantStore&) = delete;
  RestaurantStore& operator=(const RestaurantStore&) = delete;

 private:
  using Enregistrement = RestaurantEnregistre;
  // The change reports its result and whether the state must be saved. It
  // captures its arguments by value: it may be made again later.
  using Changement = std::function<std::pair<ResultatOperation, bool>()>;

  void _charger_etat();
  ResultatOperation _modifier(Changement changement);  // takes mutex_
  void _adopter(EtatRestaurants etat);                 // caller holds mutex_
  const Enregistrement* _par_nom(const std::string& nom) const;

  mutable std::mutex mutex_;
  std::filesystem::path fichier_;
  std::vector<Enregistrement> restaurants_;
  std::vector<std::string> favoris_;
  std::vector<std::pair<std::string, CarteFidelite>> fidelite_;
  // Changes kept in memory whose save failed, made again on the state as the
  // disk holds it at the next save, so that they are not dropped by it.
  std::vector<Changement> en_attente_;
};

}  // namespace nerio
