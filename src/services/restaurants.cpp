#include "services/restaurants.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/json_file.h"
#include "core/text.h"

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

struct RestaurantStore::_Enregistrement {
  Restaurant vue;
  bool a_id = false;  // the record holds a whole-number id
  Json brut;          // written back as it was loaded, unknown keys included
};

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

std::vector<std::pair<std::string, CarteFidelite>> _fidelite_defaut() {
  std::vector<std::pair<std::string, CarteFidelite>> cartes;
  for (const auto& [nom, carte] : FIDELITE_DEFAUT) cartes.emplace_back(nom, carte);
  return cartes;
}

}  // namespace

RestaurantStore::RestaurantStore(std::filesystem::path fichier_etat)
    : fichier_(std::move(fichier_etat)), fidelite_(_fidelite_defaut()) {
  _charger_etat();
}

RestaurantStore::~RestaurantStore() = default;

void RestaurantStore::_charger_etat() {
  const auto contenu = lire_fichier(fichier_);
  if (!contenu) return;
  // The parser rejects invalid UTF-8 as well as malformed JSON.
  const Json etat = Json::parse(*contenu, nullptr, /*allow_exceptions=*/false);
  if (!etat.is_object()) return;

  std::vector<_Enregistrement> restaurants;
  if (const auto it = etat.find("restaurants"); it != etat.end() && it->is_array()) {
    for (const Json& r : *it) {
      if (!r.is_object()) continue;
      const auto nom = r.find("nom");
      const auto type = r.find("type");
      if (nom == r.end() || type == r.end() || _est_vide(*nom) || _est_vide(*type)) continue;
      // Every operation compares names and types as text: a record whose name
      // or type is something else could never be found, so it is not kept.
      if (!nom->is_string() || !type->is_string()) continue;
      _Enregistrement e;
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
  }

  std::vector<std::string> favoris;
  if (const auto it = etat.find("favoris"); it != etat.end() && it->is_array()) {
    for (const Json& f : *it) {
      if (!f.is_string()) continue;
      const auto& nom = f.get_ref<const Json::string_t&>();
      const bool connu = std::any_of(restaurants.begin(), restaurants.end(),
                                     [&](const _Enregistrement& e) { return e.vue.nom == nom; });
      if (connu) favoris.push_back(nom);
    }
  }

  auto fidelite = _fidelite_defaut();
  if (const auto it = etat.find("fidelite"); it != etat.end() && it->is_object()) {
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

  restaurants_ = std::move(restaurants);
  favoris_ = std::move(favoris);
  fidelite_ = std::move(fidelite);
}

std::string RestaurantStore::_en_texte() const {
  Json etat = Json::object();
  Json restaurants = Json::array();
  for (const auto& e : restaurants_) restaurants.push_back(e.brut);
  etat["restaurants"] = std::move(restaurants);
  etat["favoris"] = favoris_;
  Json fidelite = Json::object();
  for (const auto& [nom, carte] : fidelite_) {
    Json c = Json::object();
    c["points"] = carte.points;
    c["max"] = carte.max;
    c["reward"] = carte.reward;
    fidelite[nom] = std::move(c);
  }
  etat["fidelite"] = std::move(fidelite);
  // A name or path with invalid UTF-8 must not make every later save fail, so
  // such bytes are written as U+FFFD.
  return avec_fins_de_ligne(etat.dump(2, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace));
}

void RestaurantStore::_sauvegarder_etat() const {
  ecrire_fichier_atomique(fichier_, _en_texte());
}

const RestaurantStore::_Enregistrement* RestaurantStore::_par_nom(const std::string& nom) const {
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
  std::lock_guard lock(mutex_);
  if (_par_nom(nom_restaurant) == nullptr) return {false, "Restaurant non trouvé"};
  if (std::find(favoris_.begin(), favoris_.end(), nom_restaurant) != favoris_.end()) {
    return {true, "⭐ " + nom_restaurant + " est déjà dans tes favoris."};
  }
  favoris_.push_back(nom_restaurant);
  _sauvegarder_etat();
  return {true, "⭐ " + nom_restaurant + " ajouté aux favoris!"};
}

ResultatOperation RestaurantStore::ajouter_point(const std::string& nom_restaurant) {
  std::lock_guard lock(mutex_);
  for (auto& [nom, carte] : fidelite_) {
    if (nom != nom_restaurant) continue;
    if (carte.points >= carte.max) return {true, "🎉 Récompense disponible chez " + nom_restaurant + "!"};
    ++carte.points;
    _sauvegarder_etat();
    return {true, "✅ +1 point chez " + nom_restaurant + "! (" + std::to_string(carte.points) + "/" +
                      std::to_string(carte.max) + ")"};
  }
  return {false, "Restaurant non trouvé"};
}

ResultatOperation RestaurantStore::inscrire_restaurant(const std::string& nom, const std::string& categorie,
                                                       const std::string& menu_image) {
  const std::string nom_net = text::sans_blancs(nom);
  const auto cat = std::find_if(CATEGORIES.begin(), CATEGORIES.end(),
                                [&](const Categorie& c) { return c.filtre == categorie; });
  if (nom_net.empty() || cat == CATEGORIES.end()) return {false, "Nom ou catégorie invalide"};

  std::lock_guard lock(mutex_);
  if (_par_nom(nom_net) != nullptr) return {false, "Ce restaurant existe déjà"};
  std::int64_t plus_grand = 0;
  for (const auto& e : restaurants_) plus_grand = std::max(plus_grand, e.vue.id);
  if (plus_grand == std::numeric_limits<std::int64_t>::max()) {
    throw std::runtime_error("plus aucun identifiant de restaurant libre");
  }

  _Enregistrement e;
  e.vue = {plus_grand + 1, nom_net, cat->filtre, cat->emoji, menu_image, false};
  e.a_id = true;
  e.brut = Json::object();
  e.brut["id"] = e.vue.id;
  e.brut["nom"] = e.vue.nom;
  e.brut["type"] = e.vue.type;
  e.brut["emoji"] = e.vue.emoji;
  e.brut["menu_image"] = e.vue.menu_image;
  e.brut["commandes_connectees"] = false;
  restaurants_.push_back(std::move(e));
  _sauvegarder_etat();
  return {true, nom_net + " a été ajouté dans " + categorie + "."};
}

}  // namespace nerio
