#pragma once
// Thumbnails of menu photos: decoded at reduced size where the format allows,
// finished with the Lanczos filter, and kept so a redraw decodes nothing again.
#include <QImage>
#include <QSize>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nerio::app {

inline constexpr QSize BOITE_VIGNETTE(120, 75);

// The largest size of `source`'s proportions that fits in `boite`; `source`
// itself when it already fits (a picture is never enlarged).
QSize taille_vignette(QSize source, QSize boite);

// The photo at `chemin` shrunk to fit `boite`, or nothing when it is missing,
// damaged or of a format that cannot be read.
std::optional<QImage> creer_vignette(const std::filesystem::path& chemin, QSize boite);

// Thumbnails by path, remembered with the file's size and modification time: a
// photo changed on disk is decoded again, an unchanged one never. Unreadable
// photos are remembered too, so a damaged file costs one attempt.
class CacheVignettes {
 public:
  explicit CacheVignettes(QSize boite = BOITE_VIGNETTE, std::size_t capacite = 512);

  std::optional<QImage> vignette(const std::filesystem::path& chemin);
  // Decodes now every photo of `chemins` that the cache lacks, a few at a time
  // on their own threads, and waits for them: a first redraw of a hundred
  // large photos would otherwise take seconds.
  void preparer(const std::vector<std::filesystem::path>& chemins);
  std::size_t decodages() const { return decodages_; }  // files read so far

 private:
  struct Entree {
    std::uintmax_t taille = 0;
    std::filesystem::file_time_type date;
    std::optional<QImage> image;
    std::uint64_t usage = 0;
  };
  void _faire_place();
  // The file's size and date when it can be read; false otherwise.
  static bool _signature(const std::filesystem::path& chemin, std::uintmax_t& taille,
                         std::filesystem::file_time_type& date);
  void _ranger(const std::filesystem::path& chemin, Entree e);

  QSize boite_;
  std::size_t capacite_;
  std::map<std::filesystem::path, Entree> entrees_;
  std::uint64_t horloge_ = 0;
  std::size_t decodages_ = 0;
};

}  // namespace nerio::app
