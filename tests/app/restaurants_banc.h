#pragma once
// A window over a scratch folder with a restaurant store of its own, photos
// made on the spot, and the steps a user takes on the restaurants page.
#include <QDialog>
#include <QFileDialog>
#include <QImageWriter>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/pages/inscription_restaurant.h"
#include "app/pages/restaurant_carte.h"
#include "app/pages/restaurants_page.h"
#include "core/path_text.h"
#include "fenetre.h"

namespace nerio::test {

namespace fs = std::filesystem;

// A picture of `taille` in bands of colour (so a scaled copy can be checked),
// saved in the format its extension names.
inline fs::path photo(const fs::path& chemin, QSize taille, QColor couleur = QColor(200, 60, 40)) {
  QImage image(taille, QImage::Format_RGB32);
  image.fill(couleur);
  QPainter p(&image);
  for (int x = 0; x < taille.width(); x += std::max(1, taille.width() / 8)) {
    p.fillRect(x, 0, std::max(1, taille.width() / 16), taille.height(), couleur.darker(150));
  }
  p.end();
  QImageWriter ecrivain(QString::fromStdString(utf8(chemin)));
  const QString ext = QString::fromStdString(utf8(chemin.extension())).toLower();
  if (ext == QStringLiteral(".jpg") || ext == QStringLiteral(".jpeg")) ecrivain.setFormat("jpeg");
  if (ext == QStringLiteral(".png") || ext.isEmpty()) ecrivain.setFormat("png");
  if (ext == QStringLiteral(".webp")) ecrivain.setFormat("webp");
  if (!ecrivain.write(image)) qFatal("cannot write %s", qPrintable(ecrivain.fileName()));
  return chemin;
}

inline std::string contenu(const fs::path& p) {
  const auto t = lire_fichier(p);
  return t ? *t : std::string("<absent>");
}

// The names of the files in a folder, sorted; empty when it does not exist.
inline std::vector<std::string> fichiers(const fs::path& dossier) {
  std::vector<std::string> noms;
  std::error_code ec;
  for (fs::directory_iterator it(dossier, ec), fin; !ec && it != fin; it.increment(ec)) {
    noms.push_back(utf8(it->path().filename()));
  }
  std::sort(noms.begin(), noms.end());
  return noms;
}

struct BancResto {
  Bac bac;
  fs::path fichier_etat;
  std::unique_ptr<RestaurantStore> store;
  std::unique_ptr<NerioPro> w;

  // `fichier_etat`: where the store writes; the data folder's own by default.
  explicit BancResto(bool connecte = true, std::optional<fs::path> etat = std::nullopt) : bac(false) {
    fichier_etat = etat ? *etat : bac.chemins.restaurants_file();
    store = std::make_unique<RestaurantStore>(fichier_etat);
    if (connecte) connecter();
  }

  void connecter() const { std::ofstream(bac.chemins.private_dir / "google_token.json") << "{}"; }

  NerioPro& fenetre() {
    if (!w) {
      ServicesNerio s = bac.services();
      s.restaurants = store.get();
      w = bac.fenetre(std::move(s));
      w->changer_page(QStringLiteral("restaurants"));
    }
    return *w;
  }

  app::PageRestaurants& page() { return *fenetre().page_rest(); }

  QList<app::FenetreInscription*> inscriptions() {
    return fenetre().findChildren<app::FenetreInscription*>();
  }

  // The button "＋ Inscrire mon restaurant", clicked; the window it opened.
  app::FenetreInscription* ouvrir() {
    const auto avant = inscriptions();
    QTest::mouseClick(page().inscrire_button(), Qt::LeftButton);
    for (auto* f : inscriptions()) {
      if (std::find(avant.begin(), avant.end(), f) == avant.end()) return f;
    }
    return nullptr;
  }

  QList<app::CarteRestaurant*> cartes() { return page().rest_inner()->findChildren<app::CarteRestaurant*>(); }

  // The cards on screen, as their names read.
  QStringList noms_affiches() {
    QStringList noms;
    for (auto* c : cartes()) noms << c->texte_nom();
    return noms;
  }

  bool liste_vide_affichee() {
    auto* vide = page().rest_inner()->findChild<QLabel*>(QStringLiteral("rest_vide"));
    return vide != nullptr && vide->text() == QString::fromUtf8(app::TEXTE_LISTE_VIDE) && cartes().isEmpty();
  }

  fs::path menus() const { return bac.chemins.menus_dir(); }
};

// Picks `chemin` in the window's file dialog, as a user would.
inline void choisir(app::FenetreInscription* f, const fs::path& chemin) {
  f->choisir_menu();
  QFileDialog* d = f->dialogue_fichier();
  QVERIFY(d != nullptr && d->isVisible());
  d->selectFile(QString::fromStdString(utf8(chemin)));
  static_cast<QDialog*>(d)->accept();
}

inline void annuler_choix(app::FenetreInscription* f) {
  f->choisir_menu();
  QFileDialog* d = f->dialogue_fichier();
  QVERIFY(d != nullptr && d->isVisible());
  static_cast<QDialog*>(d)->reject();
}

inline void saisir(app::FenetreInscription* f, const QString& nom, const QString& categorie) {
  f->nom_entry()->setText(nom);
  f->categorie_combo()->setCurrentText(categorie);
  QCOMPARE(f->categorie_combo()->currentText(), categorie);
}

}  // namespace nerio::test
