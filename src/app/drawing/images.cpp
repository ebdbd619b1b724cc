#include "app/drawing/images.h"

#include <QImageReader>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <numbers>
#include <string>
#include <vector>

#include "app/drawing/somme_pixels.h"
#include "core/json_file.h"
#include "core/path_text.h"
#include "core/plafonds.h"

namespace nerio::app {
namespace {

constexpr double RAYON = 3.0;

double lanczos(double x) {
  x = std::abs(x);
  if (x < 1e-9) return 1.0;
  if (x >= RAYON) return 0.0;
  const double px = std::numbers::pi * x;
  return RAYON * std::sin(px) * std::sin(px / RAYON) / (px * px);
}

// For each output index, the first input index and the normalised weights.
struct Poids {
  int debut = 0;
  std::vector<float> w;
};

std::vector<Poids> table_poids(int entree, int sortie) {
  std::vector<Poids> table(static_cast<std::size_t>(sortie));
  const double echelle = static_cast<double>(entree) / sortie;
  // When shrinking, the kernel widens so every input pixel contributes.
  const double etirement = std::max(1.0, echelle);
  const double support = RAYON * etirement;
  for (int i = 0; i < sortie; ++i) {
    const double centre = (i + 0.5) * echelle;
    const int debut = std::max(0, static_cast<int>(std::floor(centre - support)));
    const int fin = std::min(entree - 1, static_cast<int>(std::ceil(centre + support)));
    Poids& p = table[static_cast<std::size_t>(i)];
    p.debut = debut;
    double total = 0;
    for (int j = debut; j <= fin; ++j) {
      const double w = lanczos((j + 0.5 - centre) / etirement);
      p.w.push_back(static_cast<float>(w));
      total += w;
    }
    if (total != 0) {
      for (float& w : p.w) w = static_cast<float>(w / total);
    }
  }
  return table;
}

QByteArray format_du_nom(const std::filesystem::path& chemin) {
  std::string ext = chemin.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == ".png") return "png";
  if (ext == ".jpg" || ext == ".jpeg") return "jpeg";
  if (ext == ".webp") return "webp";
  return {};
}

// A prepared copy on disk: a short header (signature, width, height, pixel
// format, checksum of the pixels), then the pixels as they are in memory.
// Only 32-bit formats.
constexpr char SIGNATURE[8] = {'N', 'R', 'I', 'M', 'G', '3', 0, 0};

std::optional<QImage> lire_copie(const std::filesystem::path& fichier) {
  const auto octets = lire_fichier(fichier, PLAFOND_DESSINS);
  if (!octets) return std::nullopt;
  return copie_depuis_octets(*octets);
}

// Through a temporary file and a rename, so a reader never sees half a copy;
// older copies of the same picture at the same size go.
void ecrire_copie(const std::filesystem::path& dossier, const std::string& prefixe, const std::string& nom,
                  const QImage& image) {
  std::error_code ec;
  std::filesystem::create_directories(dossier, ec);
  if (ec) return;
  for (const auto& e : std::filesystem::directory_iterator(dossier, ec)) {
    const std::string f = e.path().filename().string();
    if (f.rfind(prefixe, 0) == 0 && f != nom) std::filesystem::remove(e.path(), ec);
  }
  const auto temporaire = dossier / (nom + ".tmp");
  {
    std::ofstream out(temporaire, std::ios::binary | std::ios::trunc);
    const std::int32_t entete[3] = {image.width(), image.height(), static_cast<std::int32_t>(image.format())};
    const std::uint64_t somme = somme_pixels(image);
    out.write(SIGNATURE, sizeof SIGNATURE);
    out.write(reinterpret_cast<const char*>(entete), sizeof entete);
    out.write(reinterpret_cast<const char*>(&somme), sizeof somme);
    for (int y = 0; y < image.height(); ++y)
      out.write(reinterpret_cast<const char*>(image.constScanLine(y)),
                static_cast<std::streamsize>(image.width()) * 4);
    if (!out.flush()) {
      out.close();
      std::filesystem::remove(temporaire, ec);
      return;
    }
  }
  std::filesystem::rename(temporaire, dossier / nom, ec);
  if (ec) std::filesystem::remove(temporaire, ec);
}

std::mutex memoire_mutex;
std::map<std::string, QImage>& memoire() {
  static auto* m = new std::map<std::string, QImage>;  // never destroyed: used until exit
  return *m;
}

inline unsigned char octet(float v) {
  return static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

std::optional<QImage> copie_depuis_octets(std::string_view octets) {
  std::int32_t entete[3];
  std::uint64_t somme = 0;
  constexpr std::size_t debut = sizeof SIGNATURE + sizeof entete + sizeof somme;
  if (octets.size() < debut || std::memcmp(octets.data(), SIGNATURE, sizeof SIGNATURE) != 0)
    return std::nullopt;
  std::memcpy(entete, octets.data() + sizeof SIGNATURE, sizeof entete);
  std::memcpy(&somme, octets.data() + sizeof SIGNATURE + sizeof entete, sizeof somme);
  const auto [largeur, hauteur, format] = entete;
  if (largeur <= 0 || hauteur <= 0 || largeur > 16384 || hauteur > 16384 || format <= 0 ||
      format >= QImage::NImageFormats)
    return std::nullopt;
  const std::size_t ligne = static_cast<std::size_t>(largeur) * 4;
  if (octets.size() != debut + ligne * static_cast<std::size_t>(hauteur)) return std::nullopt;
  QImage image(largeur, hauteur, static_cast<QImage::Format>(format));
  if (image.isNull() || image.depth() != 32) return std::nullopt;
  for (int y = 0; y < hauteur; ++y)
    std::memcpy(image.scanLine(y), octets.data() + debut + ligne * static_cast<std::size_t>(y), ligne);
  if (somme_pixels(image) != somme) return std::nullopt;
  return image;
}

std::optional<QImage> charger_image(const std::filesystem::path& chemin) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(chemin, ec)) return std::nullopt;
  const QString nom = QString::fromStdString(utf8(chemin));
  // The format its name gives first: detecting it would load every image
  // plug-in to ask each one. A file whose name lies is still read, by content.
  const QByteArray format = format_du_nom(chemin);
  if (!format.isEmpty()) {
    QImageReader lecteur(nom, format);
    lecteur.setAutoDetectImageFormat(false);
    QImage image = lecteur.read();
    if (!image.isNull()) return image;
  }
  QImageReader lecteur(nom);
  QImage image = lecteur.read();
  if (image.isNull()) return std::nullopt;
  return image;
}

QImage redimensionner_lanczos(const QImage& source, int largeur, int hauteur) {
  if (source.isNull() || largeur <= 0 || hauteur <= 0) return {};
  const QImage src = source.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  const int w0 = src.width();
  const int h0 = src.height();
  const auto horiz = table_poids(w0, largeur);
  const auto vert = table_poids(h0, hauteur);

  // Horizontal pass into floats (w: largeur, h: h0), then vertical.
  std::vector<float> tampon(static_cast<std::size_t>(largeur) * h0 * 4);
  for (int y = 0; y < h0; ++y) {
    const uchar* ligne = src.constScanLine(y);
    float* out = &tampon[static_cast<std::size_t>(y) * largeur * 4];
    for (int x = 0; x < largeur; ++x) {
      const Poids& p = horiz[static_cast<std::size_t>(x)];
      float acc[4] = {0, 0, 0, 0};
      for (std::size_t k = 0; k < p.w.size(); ++k) {
        const uchar* px = ligne + (p.debut + static_cast<int>(k)) * 4;
        for (int c = 0; c < 4; ++c) acc[c] += p.w[k] * px[c];
      }
      for (int c = 0; c < 4; ++c) out[x * 4 + c] = acc[c];
    }
  }
  QImage dst(largeur, hauteur, QImage::Format_RGBA8888_Premultiplied);
  for (int y = 0; y < hauteur; ++y) {
    const Poids& p = vert[static_cast<std::size_t>(y)];
    uchar* ligne = dst.scanLine(y);
    for (int x = 0; x < largeur; ++x) {
      float acc[4] = {0, 0, 0, 0};
      for (std::size_t k = 0; k < p.w.size(); ++k) {
        const float* px = &tampon[(static_cast<std::size_t>(p.debut) + k) * largeur * 4 + x * 4];
        for (int c = 0; c < 4; ++c) acc[c] += p.w[k] * px[c];
      }
      // Ringing may push a colour above its alpha; keep the pixel valid.
      const unsigned char a = octet(acc[3]);
      for (int c = 0; c < 3; ++c) ligne[x * 4 + c] = std::min(octet(acc[c]), a);
      ligne[x * 4 + 3] = a;
    }
  }
  return dst;
}

namespace {

// The picture named `nom`, from memory (under `cle`), else from its copy in
// `cache_dir`, else made by `faire` and kept in both. Nothing when `faire`
// gives nothing.
std::optional<QImage> une_fois(const std::string& cle, const std::filesystem::path& cache_dir,
                               const std::string& prefixe, const std::string& nom,
                               const std::function<QImage()>& faire) {
  {
    std::lock_guard lock(memoire_mutex);
    if (const auto it = memoire().find(cle); it != memoire().end()) return it->second;
  }
  std::optional<QImage> image;
  if (!cache_dir.empty()) image = lire_copie(cache_dir / nom);
  if (!image) {
    QImage faite = faire();
    if (faite.isNull()) return std::nullopt;
    if (!cache_dir.empty() && faite.depth() == 32) ecrire_copie(cache_dir, prefixe, nom, faite);
    image = std::move(faite);
  }
  std::lock_guard lock(memoire_mutex);
  memoire()[cle] = *image;
  return image;
}

// `source` through `preparer`, done once per source size and date: from memory,
// else from the copy in `cache_dir`, else made (and kept in both).
std::optional<QImage> preparee(const std::filesystem::path& source, const std::string& variante,
                               const std::filesystem::path& cache_dir,
                               const std::function<QImage(const QImage&)>& preparer) {
  std::error_code ec;
  const auto taille = std::filesystem::file_size(source, ec);
  if (ec) return std::nullopt;
  const auto date = std::filesystem::last_write_time(source, ec);
  if (ec) return std::nullopt;
  const auto date_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(date.time_since_epoch()).count();
  const std::string prefixe = utf8(source.filename()) + "." + variante + ".";
  const std::string nom = prefixe + std::to_string(taille) + "." + std::to_string(date_ns) + ".rgba";
  return une_fois(utf8(source) + "|" + nom, cache_dir, prefixe, nom, [&]() -> QImage {
    const auto original = charger_image(source);
    return original ? preparer(*original) : QImage();
  });
}

}  // namespace

std::optional<QImage> image_redimensionnee(const std::filesystem::path& source, int largeur, int hauteur,
                                           const std::filesystem::path& cache_dir) {
  const std::string variante = std::to_string(largeur) + "x" + std::to_string(hauteur);
  auto image = preparee(source, variante, cache_dir,
                        [&](const QImage& o) { return redimensionner_lanczos(o, largeur, hauteur); });
  if (image && image->size() != QSize(largeur, hauteur)) return std::nullopt;
  return image;
}

std::optional<QImage> image_preparee(const std::filesystem::path& source,
                                     const std::filesystem::path& cache_dir) {
  return preparee(source, "original", cache_dir, [](const QImage& o) { return o; });
}

QImage dessin_prepare(const std::filesystem::path& cache_dir, const std::string& prefixe,
                      const std::string& nom, const std::function<QImage()>& dessiner) {
  return une_fois(utf8(cache_dir) + "|" + nom, cache_dir, prefixe, nom,
                  [&] {
                    QImage fait = dessiner();
                    return fait.depth() == 32 ? fait : QImage();
                  })
      .value_or(QImage());
}

void oublier_images_en_memoire() {
  std::lock_guard lock(memoire_mutex);
  memoire().clear();
}

}  // namespace nerio::app
