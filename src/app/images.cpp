#include "app/images.h"

#include <QImageReader>
#include <QString>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/path_text.h"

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

inline unsigned char octet(float v) {
  return static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

std::optional<QImage> charger_image(const std::filesystem::path& chemin) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(chemin, ec)) return std::nullopt;
  QImageReader lecteur(QString::fromStdString(utf8(chemin)));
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

}  // namespace nerio::app
