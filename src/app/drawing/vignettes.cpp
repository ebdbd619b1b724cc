#include "app/drawing/vignettes.h"

#include <QImageReader>
#include <QString>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "app/drawing/images.h"
#include "core/path_text.h"

namespace nerio::app {

namespace fs = std::filesystem;

QSize taille_vignette(QSize source, QSize boite) {
  if (source.isEmpty()) return {};
  if (source.width() <= boite.width() && source.height() <= boite.height()) return source;
  const double echelle = std::min(static_cast<double>(boite.width()) / source.width(),
                                  static_cast<double>(boite.height()) / source.height());
  const auto cote = [echelle](int n) { return std::max(1, static_cast<int>(std::lround(n * echelle))); };
  return {cote(source.width()), cote(source.height())};
}

std::optional<QImage> creer_vignette(const fs::path& chemin, QSize boite) {
  std::error_code ec;
  if (!fs::is_regular_file(chemin, ec)) return std::nullopt;
  QImageReader lecteur(QString::fromStdString(utf8(chemin)));
  // Phones often store a portrait photo sideways with an orientation tag.
  lecteur.setAutoTransform(true);
  const QSize stockee = lecteur.size();
  if (!stockee.isValid()) return std::nullopt;
  const bool tournee = (lecteur.transformation() & QImageIOHandler::TransformationRotate90) != 0;
  const QSize cible = taille_vignette(tournee ? stockee.transposed() : stockee, boite);
  if (cible.isEmpty()) return std::nullopt;
  if (lecteur.format() == "jpeg" && lecteur.supportsOption(QImageIOHandler::ScaledSize)) {
    // The decoder skips most of the work at 1/2, 1/4 or 1/8 of the size. Stay
    // at least twice the thumbnail, so the Lanczos filter does the last step.
    const QSize minimum = tournee ? cible.transposed() * 2 : cible * 2;
    int d = 8;
    while (d > 1 && (stockee.width() / d < minimum.width() || stockee.height() / d < minimum.height()))
      d /= 2;
    if (d > 1) lecteur.setScaledSize(QSize(stockee.width() / d, stockee.height() / d));
  }
  const QImage image = lecteur.read();
  if (image.isNull()) return std::nullopt;
  if (image.size() == cible) return image;
  QImage vignette = redimensionner_lanczos(image, cible.width(), cible.height());
  if (vignette.isNull()) return std::nullopt;
  return vignette;
}

CacheVignettes::CacheVignettes(QSize boite, std::size_t capacite)
    : boite_(boite), capacite_(std::max<std::size_t>(1, capacite)) {}

bool CacheVignettes::_signature(const fs::path& chemin, std::uintmax_t& taille, fs::file_time_type& date) {
  std::error_code ec;
  taille = fs::file_size(chemin, ec);
  if (ec) return false;
  date = fs::last_write_time(chemin, ec);
  return !ec;
}

void CacheVignettes::_ranger(const fs::path& chemin, Entree e) {
  ++decodages_;
  const auto it = entrees_.find(chemin);
  if (it != entrees_.end()) {
    it->second = std::move(e);
    return;
  }
  _faire_place();
  entrees_.emplace(chemin, std::move(e));
}

std::optional<QImage> CacheVignettes::vignette(const fs::path& chemin) {
  std::uintmax_t taille = 0;
  fs::file_time_type date;
  if (!_signature(chemin, taille, date)) return std::nullopt;
  const auto it = entrees_.find(chemin);
  if (it != entrees_.end() && it->second.taille == taille && it->second.date == date) {
    it->second.usage = ++horloge_;
    return it->second.image;
  }
  _ranger(chemin, Entree{taille, date, creer_vignette(chemin, boite_), ++horloge_});
  return entrees_.at(chemin).image;
}

void CacheVignettes::preparer(const std::vector<fs::path>& chemins) {
  struct Travail {
    fs::path chemin;
    Entree entree;
  };
  std::vector<Travail> travaux;
  std::set<fs::path> vus;
  for (const fs::path& chemin : chemins) {
    Entree e;
    if (!vus.insert(chemin).second || !_signature(chemin, e.taille, e.date)) continue;
    const auto it = entrees_.find(chemin);
    if (it != entrees_.end() && it->second.taille == e.taille && it->second.date == e.date) continue;
    travaux.push_back({chemin, std::move(e)});
  }
  if (travaux.empty()) return;

  std::atomic<std::size_t> suivant{0};
  const auto travailler = [&] {
    for (std::size_t i = suivant++; i < travaux.size(); i = suivant++) {
      try {
        travaux[i].entree.image = creer_vignette(travaux[i].chemin, boite_);
      } catch (const std::exception&) {
        travaux[i].entree.image.reset();  // out of memory for this one: no thumbnail
      }
    }
  };
  // Four at most: a large PNG is decoded whole, tens of megabytes each.
  const std::size_t voulus =
      std::min<std::size_t>({travaux.size(), 4, std::max(1u, std::thread::hardware_concurrency())});
  std::vector<std::thread> fils;
  for (std::size_t n = 1; n < voulus; ++n) {
    try {
      fils.emplace_back(travailler);
    } catch (const std::system_error&) {
      break;  // fewer threads, same result
    }
  }
  travailler();
  for (std::thread& f : fils) f.join();
  for (Travail& t : travaux) {
    t.entree.usage = ++horloge_;
    _ranger(t.chemin, std::move(t.entree));
  }
}

void CacheVignettes::_faire_place() {
  if (entrees_.size() < capacite_) return;
  const auto ancienne = std::min_element(entrees_.begin(), entrees_.end(), [](const auto& a, const auto& b) {
    return a.second.usage < b.second.usage;
  });
  entrees_.erase(ancienne);
}

}  // namespace nerio::app
