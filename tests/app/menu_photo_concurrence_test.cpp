// Menu photos of restaurants registered at the same time, by two windows
// of one process and by two processes: no photo ever overwrites another, and
// a photo's extension never makes its name too long.
#include <QLabel>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/drawing/palette.h"
#include "app/pages/inscription_restaurant.h"
#include "app/pages/menu_photo.h"
#include "core/json_file.h"
#include "core/path_text.h"
#include "platform/autostart.h"
#include "platform/environment.h"
#include "services/restaurants.h"
#include "testkit/process.h"
#include "testkit/temp_dir.h"

using namespace nerio;
using namespace nerio::app;
namespace fs = std::filesystem;

namespace {

constexpr int PAR_PROCESSUS = 15;

fs::path poser_photo(const fs::path& chemin, const std::string& octets) {
  std::ofstream(chemin, std::ios::binary) << octets;
  return chemin;
}

// Registers `nom` with `photo` through a registration window over `store`.
QString inscrire(RestaurantStore& store, const fs::path& menus, const std::string& nom,
                 const fs::path& photo) {
  const Palette couleurs;
  FenetreInscription f(couleurs, store, menus, nullptr);
  f.setAttribute(Qt::WA_DeleteOnClose, false);
  f.nom_entry()->setText(QString::fromStdString(nom));
  f.choisir_menu();
  emit f.dialogue_fichier()->fileSelected(QString::fromStdString(utf8(photo)));
  f.dialogue_fichier()->close();
  f.enregistrer();
  auto* statut = f.findChild<QLabel*>(QStringLiteral("inscription_statut"));
  return statut != nullptr && !statut->isHidden() ? statut->text() : QString();
}

// Each stored restaurant's photo holds the bytes its registration gave it.
void verifier_photos(const fs::path& etat,
                     const std::function<std::string(const std::string& nom)>& attendu) {
  RestaurantStore relu(etat);
  std::set<std::string> chemins;
  for (const Restaurant& r : relu.get_tous_restaurants()) {
    QVERIFY2(!r.menu_image.empty(), r.nom.c_str());
    QVERIFY2(chemins.insert(r.menu_image).second, r.menu_image.c_str());
    QCOMPARE(lire_fichier(chemin_utf8(r.menu_image)).value_or("<absent>"), attendu(r.nom));
  }
}

}  // namespace

class MenuPhotoConcurrenceTest : public QObject {
  Q_OBJECT

 private slots:
  // The first window's list is stale: it must still not take the second's name.
  void deux_fenetres_ne_prennent_pas_la_meme_photo() {
    test::TempDir dir;
    const fs::path etat = dir / "restaurants_state.json";
    RestaurantStore ancienne(etat);  // opened before the other registered
    RestaurantStore autre(etat);
    QCOMPARE(inscrire(autre, dir / "menus", "Pizza!", poser_photo(dir / "a.jpg", "photo A")), QString());
    QCOMPARE(inscrire(ancienne, dir / "menus", "Pizza?", poser_photo(dir / "b.jpg", "photo B")), QString());
    verifier_photos(etat, [](const std::string& nom) { return nom == "Pizza!" ? "photo A" : "photo B"; });
    QCOMPARE(RestaurantStore(etat).get_tous_restaurants().size(), std::size_t{2});
  }

  // A photo whose name ends in 200 characters of extension is still copied.
  void une_extension_demesuree_est_coupee() {
    test::TempDir dir;
    RestaurantStore store(dir / "restaurants_state.json");
    const fs::path photo = poser_photo(dir / ("a." + std::string(200, 'j')), "photo");
    QCOMPARE(inscrire(store, dir / "menus", std::string(150, 'x'), photo), QString());
    const auto tous = store.get_tous_restaurants();
    QCOMPARE(tous.size(), std::size_t{1});
    const std::string nom = utf8(chemin_utf8(tous[0].menu_image).filename());
    QVERIFY2(nom.size() <= 120, nom.c_str());
    QCOMPARE(lire_fichier(chemin_utf8(tous[0].menu_image)).value_or(""), std::string("photo"));
  }

  // Two processes register names that all map to the same photo names.
  void deux_processus_ne_prennent_jamais_la_meme_photo() {
    test::TempDir dir;
    const fs::path etat = dir / "restaurants_state.json";
    test::Processus enfant({{platform::executable_courant().string(), "enfant_photos"},
                            {"NERIA_TEST_PHOTOS=" + utf8(dir.path())},
                            std::nullopt,
                            test::appareil_nul(),
                            test::appareil_nul()});
    QVERIFY(enfant.lance());
    enregistrer_la_moitie(dir.path(), "Pizza!");
    QCOMPARE(enfant.attendre(std::chrono::seconds(60)), std::optional<int>(0));
    verifier_photos(etat, [](const std::string& nom) { return "photo de " + nom; });
    QCOMPARE(RestaurantStore(etat).get_tous_restaurants().size(), std::size_t{2 * PAR_PROCESSUS});
  }

  // The other process of the test above; skipped when run on its own.
  void enfant_photos() {
    const auto dossier = platform::lire_env("NERIA_TEST_PHOTOS");
    if (!dossier) QSKIP("le processus enfant d'un autre test");
    enregistrer_la_moitie(chemin_utf8(*dossier), "Pizza?");
  }

 private:
  static void enregistrer_la_moitie(const fs::path& dossier, const std::string& prefixe) {
    RestaurantStore store(dossier / "restaurants_state.json");
    for (int i = 0; i < PAR_PROCESSUS; ++i) {
      const std::string nom = prefixe + " " + std::to_string(i);
      const std::string source = (prefixe == "Pizza!" ? "a" : "b") + std::to_string(i) + ".jpg";
      const fs::path photo = poser_photo(dossier / source, "photo de " + nom);
      QCOMPARE(inscrire(store, dossier / "menus", nom, photo), QString());
    }
  }
};

QTEST_MAIN(MenuPhotoConcurrenceTest)
#include "menu_photo_concurrence_test.moc"
