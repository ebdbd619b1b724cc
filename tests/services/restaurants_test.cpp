#include "services/restaurants.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <set>
#include <system_error>
#include <thread>
#include <tuple>

#include "core/json_file.h"
#include "testkit/json_profond.h"
#include "testkit/temp_dir.h"
#include "testkit/temporaires.h"

#ifndef _WIN32
#include "testkit/limite_taille.h"
#endif

namespace nerio {
namespace {

std::string lire(const std::filesystem::path& p) {
  return lire_fichier(p).value_or("<absent>");
}

void ecrire(const std::filesystem::path& p, const std::string& octets) {
  std::ofstream(p, std::ios::binary) << octets;
}

std::vector<std::string> noms(const std::vector<Restaurant>& rs) {
  std::vector<std::string> out;
  for (const auto& r : rs) out.push_back(r.nom);
  return out;
}

std::vector<int> points(const RestaurantStore& s) {
  std::vector<int> out;
  for (const auto& [nom, carte] : s.get_fidelite()) out.push_back(carte.points);
  return out;
}

// The file's text with the platform's line ends, from a "\n" template.
std::string attendu(const std::string& s) {
  return avec_fins_de_ligne(s);
}

const char* const FIDELITE_ZERO_JSON =
    "  \"fidelite\": {\n"
    "    \"Kebab du Coin\": {\n"
    "      \"points\": 0,\n"
    "      \"max\": 5,\n"
    "      \"reward\": \"Kebab gratuit\"\n"
    "    },\n"
    "    \"Pizza Palace\": {\n"
    "      \"points\": 0,\n"
    "      \"max\": 5,\n"
    "      \"reward\": \"Pizza gratuite\"\n"
    "    }\n"
    "  }\n"
    "}";

// A store over a file written beforehand with the given text.
struct Fixture {
  test::TempDir dossier;
  std::filesystem::path fichier = dossier / "restaurants_state.json";
  explicit Fixture(const std::string& contenu = {}) {
    if (!contenu.empty()) ecrire(fichier, contenu);
  }
};

TEST(RestaurantStore, sans_fichier_l_etat_par_defaut_et_rien_n_est_ecrit) {
  Fixture f;
  RestaurantStore s(f.fichier);
  EXPECT_TRUE(s.get_tous_restaurants().empty());
  EXPECT_TRUE(s.get_favoris().empty());
  const auto cartes = s.get_fidelite();
  ASSERT_EQ(cartes.size(), 2u);
  EXPECT_EQ(cartes[0].first, "Kebab du Coin");
  EXPECT_EQ(cartes[0].second, (CarteFidelite{0, 5, "Kebab gratuit"}));
  EXPECT_EQ(cartes[1].first, "Pizza Palace");
  EXPECT_EQ(cartes[1].second, (CarteFidelite{0, 5, "Pizza gratuite"}));
  EXPECT_FALSE(std::filesystem::exists(f.fichier));
  // A read-only call or a refused change writes nothing either.
  EXPECT_FALSE(s.inscrire_restaurant("  ", "Pizza").succes);
  EXPECT_FALSE(s.ajouter_favori("X").succes);
  EXPECT_FALSE(std::filesystem::exists(f.fichier));
}

TEST(RestaurantStore, les_huit_categories_dans_l_ordre_avec_des_emoji_d_un_seul_point_de_code) {
  const auto cats = RestaurantStore::get_categories();
  ASSERT_EQ(cats.size(), 8u);
  const std::vector<std::pair<const char*, const char*>> table = {
      {"\xF0\x9F\x8D\x94", "Fast-food"},  {"\xF0\x9F\x8D\x95", "Pizza"},       {"\xF0\x9F\x8C\xAE", "Kebab"},
      {"\xF0\x9F\x8D\xA3", "Japonais"},   {"\xF0\x9F\xA5\x90", "Boulangerie"}, {"\xF0\x9F\x8D\x97", "Poulet"},
      {"\xF0\x9F\xA5\xA9", "Restaurant"}, {"\xE2\x98\x95", "Caf\xC3\xA9"}};
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(cats[i], (Categorie{table[i].first, table[i].second, table[i].second})) << i;
  }
}

TEST(RestaurantStore, fichiers_inutilisables_donnent_l_etat_par_defaut_sans_y_toucher) {
  const std::vector<std::pair<const char*, std::string>> cas = {
      {"tableau au sommet", R"([{"restaurants": [{"nom": "A", "type": "Pizza"}]}])"},
      {"tronque", R"({"restaurants": [{"nom": "A", "type": "Pizza"})"},
      {"pas du json", "restaurants = A"},
      {"utf8 invalide", "{\"restaurants\": [{\"nom\": \"A\xFF\", \"type\": \"Pizza\"}]}"},
      {"chaine au sommet", R"("restaurants")"},
      {"nul au sommet", "null"},
      // The library recurses once per level: the bound refuses these before any copy.
      {"100 000 niveaux dans un enregistrement",
       R"({"restaurants": [{"nom": "A", "type": "Pizza", "x": )" + test::tableaux_imbriques(100000) + "}]}"},
      {"257 niveaux",
       R"({"restaurants": [{"nom": "A", "type": "Pizza", "x": )" + test::tableaux_imbriques(254) + "}]}"},
  };
  for (const auto& [quoi, contenu] : cas) {
    Fixture f(contenu);
    RestaurantStore s(f.fichier);
    EXPECT_TRUE(s.get_tous_restaurants().empty()) << quoi;
    EXPECT_EQ(points(s), (std::vector<int>{0, 0})) << quoi;
    EXPECT_EQ(lire(f.fichier), contenu) << quoi;
  }
}

TEST(RestaurantStore, les_points_du_fichier_sont_bornes_et_max_reward_ignores) {
  struct Cas {
    const char* points_json;  // value of "points" for "Kebab du Coin", or nullptr for none
    int attendu;
  };
  const std::vector<Cas> cas = {{"9", 5},
                                {"-3", 0},
                                {"2.5", 0},
                                {"\"3\"", 0},
                                {"null", 0},
                                {"true", 0},
                                {"3", 3},
                                {"5", 5},
                                {"0", 0},
                                {nullptr, 0},
                                {"18446744073709551615", 5},
                                {"-9223372036854775808", 0}};
  for (const auto& c : cas) {
    std::string carte = c.points_json ? std::string("\"points\": ") + c.points_json + ", " : "";
    Fixture f(R"({"fidelite": {"Kebab du Coin": {)" + carte +
              R"("max": 10, "reward": "Tout gratuit"}, "Pizza Palace": {"points": 4}}})");
    RestaurantStore s(f.fichier);
    const auto cartes = s.get_fidelite();
    const std::string quoi = c.points_json ? c.points_json : "(absent)";
    ASSERT_EQ(cartes.size(), 2u) << quoi;
    EXPECT_EQ(cartes[0].second, (CarteFidelite{c.attendu, 5, "Kebab gratuit"})) << quoi;
    EXPECT_EQ(cartes[1].second, (CarteFidelite{4, 5, "Pizza gratuite"})) << quoi;
  }
}

TEST(RestaurantStore, une_carte_inconnue_disparait_a_la_sauvegarde_suivante) {
  Fixture f(R"({"fidelite": {"Sushi Bar": {"points": 2, "max": 3, "reward": "Sushi"},
                "Pizza Palace": "pas un objet", "Kebab du Coin": {"points": 1}}})");
  RestaurantStore s(f.fichier);
  EXPECT_EQ(points(s), (std::vector<int>{1, 0}));
  EXPECT_EQ(s.ajouter_point("Sushi Bar").message, "Restaurant non trouvé");
  ASSERT_TRUE(s.ajouter_point("Pizza Palace").succes);
  const std::string contenu = lire(f.fichier);
  EXPECT_EQ(contenu.find("Sushi"), std::string::npos) << contenu;
  EXPECT_NE(contenu.find("\"points\": 1,"), std::string::npos) << contenu;
}

TEST(RestaurantStore, les_enregistrements_sans_nom_ou_type_sont_ecartes_avec_leurs_favoris) {
  Fixture f(R"({"restaurants": [
      {"id": 1, "nom": "Garde", "type": "Pizza"},
      {"id": 2, "nom": "SansType"},
      {"id": 3, "nom": "", "type": "Pizza"},
      {"id": 4, "nom": null, "type": "Pizza"},
      {"id": 5, "nom": "Faux", "type": false},
      {"id": 6, "nom": "Zero", "type": 0},
      {"id": 7, "nom": "Liste", "type": []},
      {"id": 8, "nom": "Objet", "type": {}},
      "pas un objet", 42, null,
      {"id": 9, "nom": 12, "type": "Pizza"},
      {"nom": "SansId", "type": "Kebab", "note": 4.5, "emoji": 3},
      {"id": 10, "nom": "Garde", "type": "Kebab"}
    ],
    "favoris": ["SansType", "Garde", "Inconnu", "Garde", 7, "SansId"]})");
  RestaurantStore s(f.fichier);
  EXPECT_EQ(noms(s.get_tous_restaurants()), (std::vector<std::string>{"Garde", "SansId", "Garde"}));
  EXPECT_EQ(s.get_favoris(), (std::vector<std::string>{"Garde", "Garde", "SansId"}));
  // Loaded records may repeat a name; the lookup takes the first.
  EXPECT_EQ(s.get_restaurant_par_nom("Garde")->id, 1);
  EXPECT_EQ(s.get_restaurant_par_id(10)->type, "Kebab");
  // A record without an id counts as 0 but is not found under 0.
  EXPECT_FALSE(s.get_restaurant_par_id(0).has_value());
  EXPECT_EQ(s.get_restaurant_par_nom("SansId")->emoji, "");
  EXPECT_FALSE(s.get_restaurant_par_id(2).has_value());
}

TEST(RestaurantStore, les_enregistrements_charges_sont_reecrits_tels_quels) {
  Fixture f(R"({"restaurants": [{"type": "Kebab", "nom": "Ancien", "note": 4.5,
      "adresse": {"rue": "Grand-Rue", "numeros": [1, 2]}, "emoji": "X"}], "inconnu": true})");
  RestaurantStore s(f.fichier);
  ASSERT_TRUE(s.inscrire_restaurant("Neuf", "Poulet").succes);
  EXPECT_EQ(lire(f.fichier), attendu(std::string("{\n"
                                                 "  \"restaurants\": [\n"
                                                 "    {\n"
                                                 "      \"type\": \"Kebab\",\n"
                                                 "      \"nom\": \"Ancien\",\n"
                                                 "      \"note\": 4.5,\n"
                                                 "      \"adresse\": {\n"
                                                 "        \"rue\": \"Grand-Rue\",\n"
                                                 "        \"numeros\": [\n"
                                                 "          1,\n"
                                                 "          2\n"
                                                 "        ]\n"
                                                 "      },\n"
                                                 "      \"emoji\": \"X\"\n"
                                                 "    },\n"
                                                 "    {\n"
                                                 "      \"id\": 1,\n"
                                                 "      \"nom\": \"Neuf\",\n"
                                                 "      \"type\": \"Poulet\",\n"
                                                 "      \"emoji\": \"\xF0\x9F\x8D\x97\",\n"
                                                 "      \"menu_image\": \"\",\n"
                                                 "      \"commandes_connectees\": false\n"
                                                 "    }\n"
                                                 "  ],\n"
                                                 "  \"favoris\": [],\n") +
                                     FIDELITE_ZERO_JSON));
}

TEST(RestaurantStore, inscription_d_un_nom_accentue_ecrit_les_octets_exacts) {
  Fixture f;
  const auto sous_dossier = f.dossier / "donnees" / "restaurants_state.json";  // created on save
  RestaurantStore s(sous_dossier);
  const auto r = s.inscrire_restaurant(" \t Crêperie Élise \n", "Café", "/m/menu é.png");
  EXPECT_TRUE(r.succes);
  EXPECT_EQ(r.message, "Crêperie Élise a été ajouté dans Café.");
  ASSERT_TRUE(s.ajouter_favori("Crêperie Élise").succes);
  EXPECT_EQ(lire(sous_dossier), attendu(std::string("{\n"
                                                    "  \"restaurants\": [\n"
                                                    "    {\n"
                                                    "      \"id\": 1,\n"
                                                    "      \"nom\": \"Cr\xC3\xAAperie \xC3\x89lise\",\n"
                                                    "      \"type\": \"Caf\xC3\xA9\",\n"
                                                    "      \"emoji\": \"\xE2\x98\x95\",\n"
                                                    "      \"menu_image\": \"/m/menu \xC3\xA9.png\",\n"
                                                    "      \"commandes_connectees\": false\n"
                                                    "    }\n"
                                                    "  ],\n"
                                                    "  \"favoris\": [\n"
                                                    "    \"Cr\xC3\xAAperie \xC3\x89lise\"\n"
                                                    "  ],\n") +
                                        FIDELITE_ZERO_JSON));
  // What was saved loads back as the same state.
  RestaurantStore relu(sous_dossier);
  EXPECT_EQ(relu.get_tous_restaurants(), s.get_tous_restaurants());
  EXPECT_EQ(relu.get_favoris(), s.get_favoris());
}

TEST(RestaurantStore, messages_de_l_inscription) {
  Fixture f;
  RestaurantStore s(f.fichier);
  struct Cas {
    std::string nom, categorie;
    bool succes;
    std::string message;
  };
  const std::vector<Cas> cas = {
      {"  Chez Nous  ", "Pizza", true, "Chez Nous a été ajouté dans Pizza."},
      {"Chez Nous", "Kebab", false, "Ce restaurant existe déjà"},
      {"\tChez Nous\u3000", "Café", false, "Ce restaurant existe déjà"},
      {"Autre", "pizza", false, "Nom ou catégorie invalide"},
      {"Autre", " Pizza", false, "Nom ou catégorie invalide"},
      {"Autre", "", false, "Nom ou catégorie invalide"},
      {" \u00A0 ", "Pizza", false, "Nom ou catégorie invalide"},
      {"", "Pizza", false, "Nom ou catégorie invalide"},
      {"Chez nous", "Kebab", true, "Chez nous a été ajouté dans Kebab."},
  };
  for (const auto& c : cas) {
    const auto r = s.inscrire_restaurant(c.nom, c.categorie);
    EXPECT_EQ(r.succes, c.succes) << c.nom << "/" << c.categorie;
    EXPECT_EQ(r.message, c.message) << c.nom << "/" << c.categorie;
  }
  const auto tous = s.get_tous_restaurants();
  ASSERT_EQ(tous.size(), 2u);
  EXPECT_EQ(tous[0], (Restaurant{1, "Chez Nous", "Pizza", "\xF0\x9F\x8D\x95", "", false}));
  EXPECT_EQ(tous[1], (Restaurant{2, "Chez nous", "Kebab", "\xF0\x9F\x8C\xAE", "", false}));
}

TEST(RestaurantStore, le_nouvel_id_suit_le_plus_grand) {
  Fixture f(
      R"({"restaurants": [{"id": 1, "nom": "A", "type": "Pizza"}, {"id": 7, "nom": "B", "type": "Pizza"},
      {"id": 2, "nom": "C", "type": "Pizza"}, {"nom": "D", "type": "Pizza"}, {"id": "99", "nom": "E", "type": "Pizza"}]})");
  RestaurantStore s(f.fichier);
  ASSERT_TRUE(s.inscrire_restaurant("F", "Poulet").succes);
  EXPECT_EQ(s.get_restaurant_par_nom("F")->id, 8);
  ASSERT_TRUE(s.inscrire_restaurant("G", "Poulet").succes);
  EXPECT_EQ(s.get_restaurant_par_nom("G")->id, 9);
}

TEST(RestaurantStore, points_de_fidelite) {
  Fixture f(R"({"fidelite": {"Kebab du Coin": {"points": 4}, "Pizza Palace": {"points": 5}}})");
  RestaurantStore s(f.fichier);
  const std::string avant = lire(f.fichier);
  // At the maximum: the reward message, and the file is left as it was.
  auto r = s.ajouter_point("Pizza Palace");
  EXPECT_TRUE(r.succes);
  EXPECT_EQ(r.message, "🎉 Récompense disponible chez Pizza Palace!");
  EXPECT_EQ(lire(f.fichier), avant);

  r = s.ajouter_point("Kebab du Coin");
  EXPECT_TRUE(r.succes);
  EXPECT_EQ(r.message, "✅ +1 point chez Kebab du Coin! (5/5)");
  EXPECT_NE(lire(f.fichier).find("\"points\": 5,"), std::string::npos);
  EXPECT_EQ(s.ajouter_point("Kebab du Coin").message, "🎉 Récompense disponible chez Kebab du Coin!");
  EXPECT_EQ(points(s), (std::vector<int>{5, 5}));

  for (const char* nom : {"kebab du coin", "Kebab du Coin ", "Sushi"}) {
    r = s.ajouter_point(nom);
    EXPECT_FALSE(r.succes) << nom;
    EXPECT_EQ(r.message, "Restaurant non trouvé") << nom;
  }
}

TEST(RestaurantStore, favoris) {
  Fixture f;
  RestaurantStore s(f.fichier);
  ASSERT_TRUE(s.inscrire_restaurant("Chez Nous", "Pizza").succes);
  const std::vector<std::tuple<const char*, bool, const char*>> cas = {
      {"chez nous", false, "Restaurant non trouvé"},
      {" Chez Nous", false, "Restaurant non trouvé"},
      {"Chez Nous", true, "⭐ Chez Nous ajouté aux favoris!"},
      {"Chez Nous", true, "⭐ Chez Nous est déjà dans tes favoris."},
  };
  for (const auto& [nom, succes, message] : cas) {
    const auto r = s.ajouter_favori(nom);
    EXPECT_EQ(r.succes, succes) << nom;
    EXPECT_EQ(r.message, message) << nom;
  }
  EXPECT_EQ(s.get_favoris(), (std::vector<std::string>{"Chez Nous"}));
  EXPECT_EQ(RestaurantStore(f.fichier).get_favoris(), (std::vector<std::string>{"Chez Nous"}));
}

TEST(RestaurantStore, recherche_et_filtre_par_categorie) {
  Fixture f;
  RestaurantStore s(f.fichier);
  for (const auto& [nom, cat] :
       std::vector<std::pair<const char*, const char*>>{{"Le Sultan", "Kebab"},
                                                        {"Kebabier", "Pizza"},
                                                        {"ÉCLAIR", "Boulangerie"},
                                                        {"Chez Paul", "Café"},
                                                        {"Sushi Keb", "Japonais"},
                                                        {"Cafeteria", "Restaurant"}}) {
    ASSERT_TRUE(s.inscrire_restaurant(nom, cat).succes) << nom;
  }
  const std::vector<std::pair<const char*, std::vector<std::string>>> recherches = {
      {"  KEB  ", {"Le Sultan", "Kebabier", "Sushi Keb"}},
      {"éclair", {"ÉCLAIR"}},
      {"É", {"ÉCLAIR", "Chez Paul"}},  // capital É finds the é of Café
      {"café", {"Chez Paul"}},
      {"cafe", {"Cafeteria"}},  // no accent folding
      {"boulangerie", {"ÉCLAIR"}},
      {"z p", {"Chez Paul"}},
      {"sushi  keb", {}},
      {" \t ", {"Le Sultan", "Kebabier", "ÉCLAIR", "Chez Paul", "Sushi Keb", "Cafeteria"}},
      {"", {"Le Sultan", "Kebabier", "ÉCLAIR", "Chez Paul", "Sushi Keb", "Cafeteria"}},
  };
  for (const auto& [terme, attendus] : recherches) {
    EXPECT_EQ(noms(s.rechercher_restaurants(terme)), attendus) << "'" << terme << "'";
  }
  EXPECT_TRUE(s.get_restaurants_par_categorie("kebab").empty());
  EXPECT_TRUE(s.get_restaurants_par_categorie("Kebab ").empty());
  EXPECT_EQ(noms(s.get_restaurants_par_categorie("Kebab")), (std::vector<std::string>{"Le Sultan"}));
  EXPECT_EQ(noms(s.get_restaurants_par_categorie("Café")), (std::vector<std::string>{"Chez Paul"}));
}

TEST(RestaurantStore, un_dossier_impossible_a_creer_fait_echouer_la_sauvegarde_mais_garde_le_changement) {
  Fixture f;
  ecrire(f.dossier / "fichier", "x");
  // The parent is a regular file: refused even to root.
  RestaurantStore s(f.dossier / "fichier" / "restaurants_state.json");
  EXPECT_THROW(s.inscrire_restaurant("Chez Nous", "Pizza"), std::system_error);
  ASSERT_EQ(s.get_tous_restaurants().size(), 1u);
  EXPECT_EQ(s.get_tous_restaurants()[0].nom, "Chez Nous");
  EXPECT_THROW(s.ajouter_favori("Chez Nous"), std::system_error);
  EXPECT_EQ(s.get_favoris(), (std::vector<std::string>{"Chez Nous"}));
  EXPECT_THROW(s.ajouter_point("Pizza Palace"), std::system_error);
  EXPECT_EQ(points(s), (std::vector<int>{0, 1}));
  EXPECT_EQ(lire(f.dossier / "fichier"), "x");
}

#ifndef _WIN32
using test::LimiteDeTaille;

TEST(RestaurantStore, un_disque_plein_laisse_l_ancien_fichier_intact) {
  Fixture f;
  RestaurantStore s(f.fichier);
  ASSERT_TRUE(s.inscrire_restaurant("Chez Nous", "Pizza").succes);
  const std::string avant = lire(f.fichier);
  {
    LimiteDeTaille limite(avant.size() + 16);
    EXPECT_THROW(s.inscrire_restaurant("Le Grand Restaurant de la Gare", "Restaurant", "/un/long/chemin.png"),
                 std::system_error);
  }
  EXPECT_EQ(lire(f.fichier), avant);
  EXPECT_EQ(noms(s.get_tous_restaurants()),
            (std::vector<std::string>{"Chez Nous", "Le Grand Restaurant de la Gare"}));
  // No temporary file is left behind, and the next save carries both changes.
  EXPECT_THAT(test::fichiers_temporaires(f.dossier.path()), testing::IsEmpty());
  ASSERT_TRUE(s.ajouter_favori("Chez Nous").succes);
  RestaurantStore relu(f.fichier);
  EXPECT_EQ(relu.get_tous_restaurants().size(), 2u);
}
#endif

TEST(RestaurantStore, inscriptions_et_lectures_concurrentes_ne_perdent_rien) {
  Fixture f;
  RestaurantStore s(f.fichier);
  constexpr int kFils = 8;
  constexpr int kParFil = 15;
  std::vector<std::thread> fils;
  std::atomic<bool> incoherent{false};
  for (int t = 0; t < kFils; ++t) {
    fils.emplace_back([&, t] {
      for (int i = 0; i < kParFil; ++i) {
        const std::string nom = "R" + std::to_string(t) + "-" + std::to_string(i);
        if (!s.inscrire_restaurant(nom, "Kebab").succes) incoherent = true;
        s.ajouter_point("Kebab du Coin");
        s.ajouter_favori(nom);
        // Every copy is a consistent snapshot: ids strictly increase in order.
        const auto tous = s.rechercher_restaurants("r");
        for (std::size_t k = 1; k < tous.size(); ++k) {
          if (tous[k].id <= tous[k - 1].id) incoherent = true;
        }
      }
    });
  }
  for (auto& th : fils) th.join();
  EXPECT_FALSE(incoherent);
  const auto tous = s.get_tous_restaurants();
  ASSERT_EQ(tous.size(), static_cast<std::size_t>(kFils * kParFil));
  std::set<std::int64_t> ids;
  for (const auto& r : tous) ids.insert(r.id);
  EXPECT_EQ(ids.size(), tous.size());
  EXPECT_EQ(*ids.begin(), 1);
  EXPECT_EQ(*ids.rbegin(), kFils * kParFil);
  EXPECT_EQ(points(s), (std::vector<int>{5, 0}));
  // The file holds the last state whole.
  RestaurantStore relu(f.fichier);
  EXPECT_EQ(relu.get_tous_restaurants(), tous);
  EXPECT_EQ(relu.get_favoris().size(), tous.size());
}

TEST(RestaurantStore, un_enregistrement_a_la_profondeur_admise_est_garde_entier) {
  // 256 levels in all: the deepest file the bound lets through.
  const std::string x = test::tableaux_imbriques(253);
  Fixture f(R"({"restaurants": [{"nom": "A", "type": "Pizza", "x": )" + x + "}]}");
  RestaurantStore s(f.fichier);
  ASSERT_EQ(noms(s.get_tous_restaurants()), (std::vector<std::string>{"A"}));
  ASSERT_TRUE(s.ajouter_favori("A").succes);
  const auto relu = etat_restaurants_depuis_texte(lire(f.fichier));
  ASSERT_TRUE(relu.has_value());
  EXPECT_EQ(relu->restaurants.at(0).brut["x"], nlohmann::ordered_json::parse(x));
}

// The window and neria-cli each hold a store over the same file.
TEST(RestaurantStore, deux_processus_ne_defont_pas_leurs_changements) {
  Fixture f;
  RestaurantStore fenetre(f.fichier);
  RestaurantStore terminal(f.fichier);
  ASSERT_TRUE(terminal.inscrire_restaurant("Chez Nous", "Pizza").succes);
  ASSERT_TRUE(terminal.ajouter_point("Kebab du Coin").succes);
  // The window has not seen either change; its own must keep both.
  ASSERT_TRUE(fenetre.inscrire_restaurant("Sakura", "Japonais").succes);
  EXPECT_EQ(fenetre.inscrire_restaurant("Chez Nous", "Pizza").message, "Ce restaurant existe déjà");
  ASSERT_TRUE(fenetre.ajouter_point("Kebab du Coin").succes);
  ASSERT_TRUE(terminal.ajouter_favori("Sakura").succes);

  RestaurantStore relu(f.fichier);
  const auto tous = relu.get_tous_restaurants();
  EXPECT_EQ(noms(tous), (std::vector<std::string>{"Chez Nous", "Sakura"}));
  ASSERT_EQ(tous.size(), 2u);
  EXPECT_EQ(tous[1].id, 2);
  EXPECT_EQ(points(relu), (std::vector<int>{2, 0}));
  EXPECT_EQ(relu.get_favoris(), (std::vector<std::string>{"Sakura"}));
  // Each store adopted what it read: the window now lists the terminal's restaurant.
  EXPECT_EQ(noms(fenetre.get_tous_restaurants()), (std::vector<std::string>{"Chez Nous", "Sakura"}));
}

TEST(RestaurantStore, deux_magasins_en_parallele_sur_un_fichier_ne_perdent_rien) {
  Fixture f;
  constexpr int kParMagasin = 20;
  std::vector<std::thread> fils;
  for (int m = 0; m < 2; ++m) {
    fils.emplace_back([&, m] {
      RestaurantStore s(f.fichier);
      for (int i = 0; i < kParMagasin; ++i) {
        s.inscrire_restaurant("M" + std::to_string(m) + "-" + std::to_string(i), "Kebab");
        (void)s.get_tous_restaurants();
      }
    });
  }
  for (auto& th : fils) th.join();
  RestaurantStore relu(f.fichier);
  const auto tous = relu.get_tous_restaurants();
  ASSERT_EQ(tous.size(), 2u * kParMagasin);
  std::set<std::int64_t> ids;
  for (const auto& r : tous) ids.insert(r.id);
  EXPECT_EQ(ids.size(), tous.size());
  EXPECT_THAT(test::fichiers_temporaires(f.dossier.path()), testing::IsEmpty());
}

}  // namespace
}  // namespace nerio
