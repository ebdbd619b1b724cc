// "restaurants_state.json": the store's state read from and written to text.
#include <algorithm>
#include <limits>

#include "core/json_file.h"
#include "services/restaurants.h"

namespace nerio {

using Json = nlohmann::ordered_json;

namespace {

// Emptiness as a loose reader of the file sees it: null, false, 0, "", [] and {}.
bool _est_vide(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return true;
    case Json::value_t::boolean:
      return !v.get<bool>();
    case Json::value_t::number_integer:
      return v.get<std::int64_t>() == 0;
    case Json::value_t::number_unsigned:
      return v.get<std::uint64_t>() == 0;
    case Json::value_t::number_float:
      return v.get<double>() == 0.0;
    case Json::value_t::string:
      return v.get_ref<const Json::string_t&>().empty();
    case Json::value_t::array:
    case Json::value_t::object:
      return v.empty();
    default:
      return false;
  }
}

std::optional<std::int64_t> _entier(const Json& v) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (v.is_number_integer()) return v.get<std::int64_t>();
  return std::nullopt;
}

std::string _texte_ou_vide(const Json& objet, const char* cle) {
  const auto it = objet.find(cle);
  if (it == objet.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

std::vector<RestaurantEnregistre> _restaurants(const Json& etat) {
  std::vector<RestaurantEnregistre> restaurants;
  const auto it = etat.find("restaurants");
  if (it == etat.end() || !it->is_array()) return restaurants;
  for (const Json& r : *it) {
    if (!r.is_object()) continue;
    const auto nom = r.find("nom");
    const auto type = r.find("type");
    if (nom == r.end() || type == r.end() || _est_vide(*nom) || _est_vide(*type)) continue;
    // Every operation compares names and types as text: a record whose name
    // or type is something else could never be found, so it is not kept.
    if (!nom->is_string() || !type->is_string()) continue;
    RestaurantEnregistre e;
    if (const auto id = r.find("id"); id != r.end()) {
      if (const auto n = _entier(*id)) {
        e.vue.id = *n;
        e.a_id = true;
      }
    }
    e.vue.nom = nom->get<std::string>();
    e.vue.type = type->get<std::string>();
    e.vue.emoji = _texte_ou_vide(r, "emoji");
    e.vue.menu_image = _texte_ou_vide(r, "menu_image");
    const auto cc = r.find("commandes_connectees");
    e.vue.commandes_connectees = cc != r.end() && cc->is_boolean() && cc->get<bool>();
    e.brut = r;
    restaurants.push_back(std::move(e));
  }
  return restaurants;
}

std::vector<std::string> _favoris(const Json& etat, const std::vector<RestaurantEnregistre>& restaurants) {
  std::vector<std::string> favoris;
  const auto it = etat.find("favoris");
  if (it == etat.end() || !it->is_array()) return favoris;
  for (const Json& f : *it) {
    if (!f.is_string()) continue;
    const auto& nom = f.get_ref<const Json::string_t&>();
    const bool connu = std::any_of(restaurants.begin(), restaurants.end(),
                                   [&](const RestaurantEnregistre& e) { return e.vue.nom == nom; });
    if (connu) favoris.push_back(nom);
  }
  return favoris;
}

void _lire_fidelite(const Json& etat, std::vector<std::pair<std::string, CarteFidelite>>& fidelite) {
  const auto it = etat.find("fidelite");
  if (it == etat.end() || !it->is_object()) return;
  for (const auto& [nom, valeur] : it->items()) {
    if (!valeur.is_object()) continue;
    for (auto& [nom_carte, carte] : fidelite) {
      if (nom_carte != nom) continue;
      // Only the points are read: the maximum and the reward are the program's.
      const auto pts = valeur.find("points");
      if (pts == valeur.end()) break;
      if (const auto n = _entier(*pts)) {
        carte.points = static_cast<int>(std::clamp<std::int64_t>(*n, 0, carte.max));
      } else if (pts->is_number_unsigned()) {
        carte.points = carte.max;  // larger than any signed 64-bit count
      }
      break;
    }
  }
}

}  // namespace

EtatRestaurants etat_restaurants_defaut() {
  EtatRestaurants etat;
  for (const auto& [nom, carte] : FIDELITE_DEFAUT) etat.fidelite.emplace_back(nom, carte);
  return etat;
}

std::optional<EtatRestaurants> etat_restaurants_depuis_texte(std::string_view texte) {
  // The parser rejects invalid UTF-8 as well as malformed JSON.
  const Json etat = analyser_json(texte);
  if (!etat.is_object()) return std::nullopt;
  EtatRestaurants lu = etat_restaurants_defaut();
  lu.restaurants = _restaurants(etat);
  lu.favoris = _favoris(etat, lu.restaurants);
  _lire_fidelite(etat, lu.fidelite);
  return lu;
}

std::string etat_restaurants_en_texte(const EtatRestaurants& etat) {
  Json racine = Json::object();
  Json restaurants = Json::array();
  for (const auto& e : etat.restaurants) restaurants.push_back(e.brut);
  racine["restaurants"] = std::move(restaurants);
  racine["favoris"] = etat.favoris;
  Json fidelite = Json::object();
  for (const auto& [nom, carte] : etat.fidelite) {
    Json c = Json::object();
    c["points"] = carte.points;
    c["max"] = carte.max;
    c["reward"] = carte.reward;
    fidelite[nom] = std::move(c);
  }
  racine["fidelite"] = std::move(fidelite);
  // A name or path with invalid UTF-8 must not make every later save fail, so
  // such bytes are written as U+FFFD.
  return avec_fins_de_ligne(racine.dump(2, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace));
}

}  // namespace nerio
