// Redrawing the restaurants page with 100 restaurants whose menu photos are
// 12-megapixel JPEG files: the first time (every photo decoded), the second
// time (thumbnails from the cache), and the same list with no photos.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "app/window/nerio_pro.h"
#include "banc_fenetre.h"
#include "core/console.h"
#include "core/path_text.h"
#include "testkit/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A photo of a printed menu as a phone takes it: 4000 x 3000, a lit page with
// lines of text and some grain, JPEG at quality 90.
void photo_menu(const fs::path& chemin) {
  QImage image(4000, 3000, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient lumiere(0, 0, 4000, 3000);
  lumiere.setColorAt(0, QColor(236, 226, 204));
  lumiere.setColorAt(1, QColor(170, 150, 120));
  p.fillRect(image.rect(), lumiere);
  QFont f(QStringLiteral("DejaVu Serif"));
  f.setPixelSize(70);
  p.setFont(f);
  p.setPen(QColor(40, 30, 25));
  for (int i = 0; i < 30; ++i) {
    p.drawText(300, 300 + i * 90,
               QStringLiteral("Plat du jour numéro %1 ........ %2,50 €").arg(i).arg(8 + i % 9));
  }
  p.end();
  std::mt19937 hasard(7);
  std::uniform_int_distribution<int> grain(-12, 12);
  for (int y = 0; y < image.height(); ++y) {
    auto* ligne = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int g = grain(hasard);
      const QRgb c = ligne[x];
      ligne[x] = qRgb(std::clamp(qRed(c) + g, 0, 255), std::clamp(qGreen(c) + g, 0, 255),
                      std::clamp(qBlue(c) + g, 0, 255));
    }
  }
  QImageWriter ecrivain(QString::fromStdString(nerio::utf8(chemin)), "jpeg");
  ecrivain.setQuality(90);
  if (!ecrivain.write(image)) std::abort();
}

struct Banc {
  nerio::test::TempDir dir;
  nerio::AppPaths chemins;
  std::unique_ptr<nerio::Settings> settings;
  std::unique_ptr<nerio::RestaurantStore> store;
  std::unique_ptr<nerio::NerioPro> w;

  explicit Banc(bool photos) {
    chemins.source_dir = dir / "src";
    chemins.app_home = dir.path();
    chemins.data_dir = dir / "data";
    chemins.private_dir = dir / "private";
    fs::create_directories(chemins.menus_dir());
    settings = std::make_unique<nerio::Settings>(chemins.config_file());
    store = std::make_unique<nerio::RestaurantStore>(chemins.restaurants_file());
    if (photos) photo_menu(dir / "modele.jpg");
    for (int i = 0; i < 100; ++i) {
      // One file each: the cache knows photos by path, so each one is decoded.
      const std::string nom = "Restaurant " + std::to_string(i);
      std::string menu;
      if (photos) {
        const fs::path copie = chemins.menus_dir() / ("restaurant-" + std::to_string(i) + ".jpg");
        fs::copy_file(dir / "modele.jpg", copie);
        menu = nerio::utf8(copie);
      }
      store->inscrire_restaurant(nom, nerio::CATEGORIES[static_cast<std::size_t>(i) % 8].filtre, menu);
    }
    nerio::ServicesNerio s;
    s.settings = settings.get();
    s.chemins = chemins;
    s.restaurants = store.get();
    s.parler = [](const std::string&) {};
    w = std::make_unique<nerio::NerioPro>(std::move(s));
    w->show();
    w->changer_page(QStringLiteral("restaurants"));
    QCoreApplication::processEvents();
  }

  // One redraw as the user sees it: the cards rebuilt, laid out and painted.
  void redessiner() {
    w->afficher_restaurants(store->get_tous_restaurants());
    QCoreApplication::processEvents();
  }
};

void redessiner_100_photos_premiere_fois(benchmark::State& state) {
  Banc banc(true);
  for (auto _ : state) {
    state.PauseTiming();
    banc.w->page_rest()->oublier_vignettes();
    state.ResumeTiming();
    banc.redessiner();
  }
  state.counters["thumbnails"] = static_cast<double>(banc.w->page_rest()->menu_photos().size());
}
BENCHMARK(redessiner_100_photos_premiere_fois)->Unit(benchmark::kMillisecond)->Iterations(3);

void redessiner_100_photos_seconde_fois(benchmark::State& state) {
  Banc banc(true);
  banc.redessiner();
  for (auto _ : state) banc.redessiner();
  state.counters["thumbnails"] = static_cast<double>(banc.w->page_rest()->menu_photos().size());
}
BENCHMARK(redessiner_100_photos_seconde_fois)->Unit(benchmark::kMillisecond);

void redessiner_100_sans_photo(benchmark::State& state) {
  Banc banc(false);
  for (auto _ : state) banc.redessiner();
}
BENCHMARK(redessiner_100_sans_photo)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  nerio::bench::executer_bancs_fenetre(argc, argv);
}
