// Menu photos kept relative to the data folder in the store's file, so the
// data folder can move; paths written by earlier versions read as they are.
#include "services/menu_chemin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json_file.h"
#include "core/path_text.h"
#include "services/restaurants.h"
#include "testkit/temp_dir.h"

namespace nerio {
namespace {

namespace fs = std::filesystem;

TEST(CheminMenu, relatif_au_dossier_quand_la_photo_y_est) {
  test::TempDir d;
  const fs::path donnees = d.path() / chemin_utf8("données");
  struct Cas {
    std::string chemin;
    std::string stocke;
  };
  const std::vector<Cas> cas = {
      {"", ""},
      {utf8(donnees / "menus" / chemin_utf8("chez-zoé.jpg")), "menus/chez-zoé.jpg"},
      {utf8(donnees / "menus" / ".." / "autre.png"), "autre.png"},
      {utf8(d / "ailleurs" / "m.png"), utf8(d / "ailleurs" / "m.png")},  // outside: whole
      {utf8(d.path() / chemin_utf8("données-bis") / "m.png"),
       utf8(d.path() / chemin_utf8("données-bis") / "m.png")},  // a name that only starts alike
  };
  for (const auto& c : cas) {
    EXPECT_EQ(chemin_menu_pour_fichier(c.chemin, donnees), c.stocke) << c.chemin;
    EXPECT_EQ(chemin_utf8(chemin_menu_depuis_fichier(c.stocke, donnees)),
              chemin_utf8(c.chemin).lexically_normal())
        << c.stocke;
  }
}

TEST(CheminMenu, le_dossier_de_donnees_deplace_garde_ses_photos) {
  test::TempDir d;
  const fs::path avant = d / "avant";
  const fs::path photo = avant / "menus" / "chez-nous.jpg";
  {
    RestaurantStore s(avant / "restaurants_state.json");
    ASSERT_TRUE(s.inscrire_restaurant("Chez Nous", "Pizza", utf8(photo)).succes);
    EXPECT_EQ(s.get_tous_restaurants().at(0).menu_image, utf8(photo));
  }
  EXPECT_THAT(lire_fichier(avant / "restaurants_state.json").value_or(""),
              testing::HasSubstr("\"menu_image\": \"menus/chez-nous.jpg\""));
  const fs::path apres = d.path() / chemin_utf8("après");
  fs::rename(avant, apres);
  RestaurantStore deplace(apres / "restaurants_state.json");
  EXPECT_EQ(deplace.get_tous_restaurants().at(0).menu_image, utf8(apres / "menus" / "chez-nous.jpg"));
}

TEST(CheminMenu, un_chemin_absolu_d_une_version_precedente_est_lu_tel_quel) {
  test::TempDir d;
  const std::string ancien = utf8(d.path() / "vieux dossier" / "menus" / chemin_utf8("m é.png"));
  nlohmann::ordered_json etat = {
      {"restaurants",
       {{{"id", 1}, {"nom", "Chez Nous"}, {"type", "pizza"}, {"emoji", "🍕"}, {"menu_image", ancien}}}}};
  ecrire_fichier_atomique(d / "restaurants_state.json", etat.dump());
  RestaurantStore s(d / "restaurants_state.json");
  EXPECT_EQ(s.get_tous_restaurants().at(0).menu_image, ancien);
  // A change elsewhere in the store writes the old path back unchanged.
  ASSERT_TRUE(s.inscrire_restaurant("Autre", "Pizza").succes);
  const auto ecrit = analyser_json(lire_fichier(d / "restaurants_state.json").value_or(""));
  EXPECT_EQ(ecrit["restaurants"][0]["menu_image"], ancien);
  RestaurantStore relu(d / "restaurants_state.json");
  EXPECT_EQ(relu.get_tous_restaurants().at(0).menu_image, ancien);
}

}  // namespace
}  // namespace nerio
