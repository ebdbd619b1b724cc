#pragma once
// The local restaurant directory: registered restaurants, favourites and the two
// fixed loyalty cards. One state record in memory for the whole run, loaded
// once from its file and rewritten whole after every change.
#include <array>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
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

  // The changing operations save right after their change. A save that fails
  // throws std::system_error; the change then stays in memory and the file
  // keeps its previous content.
  ResultatOperation ajouter_favori(const std::string& nom_restaurant);
  ResultatOperation ajouter_point(const std::string& nom_restaurant);
  ResultatOperation inscrire_restaurant(const std::string& nom, const std::string& categorie,
                                        const std::string& menu_image = {});

  const std::filesystem::path& fichier() const { return fichier_; }

  ~RestaurantStore();
  RestaurantStore(const RestaurantStore&) = delete;
  RestaurantStore& operator=(const RestaurantStore&) = delete;

 private:
  struct _Enregistrement;  // a restaurant with the JSON object it is saved as

  void _charger_etat();
  void _sauvegarder_etat() const;  // caller holds mutex_
  std::string _en_texte() const;   // caller holds mutex_
  const _Enregistrement* _par_nom(const std::string& nom) const;

  mutable std::mutex mutex_;
  std::filesystem::path fichier_;
  std::vector<_Enregistrement> restaurants_;
  std::vector<std::string> favoris_;
  std::vector<std::pair<std::string, CarteFidelite>> fidelite_;
};

}  // namespace nerio
