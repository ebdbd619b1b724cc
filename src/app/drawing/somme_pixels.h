#pragma once
// The checksum every prepared picture carries with it: damage of the right
// size (a stray byte, a band of zeros) makes a copy read back as not ours, so
// it is drawn again instead of shown and saved as it is.
#include <QImage>
#include <cstddef>
#include <cstdint>

namespace nerio::app {

// FNV-1a, 64 bits, over `n` bytes, continuing from `h`. The same in every
// process, unlike qHash, whose seed is drawn at each start: a checksum stored
// in a file must be.
inline std::uint64_t somme_octets(const void* octets, std::size_t n, std::uint64_t h = 0xcbf29ce484222325ULL) {
  const auto* o = static_cast<const unsigned char*>(octets);
  for (std::size_t i = 0; i < n; ++i) {
    h ^= o[i];
    h *= 0x100000001b3ULL;
  }
  return h;
}

// FNV-1a over the visible bytes of each line, 64 bits.
inline std::uint64_t somme_pixels(const QImage& image) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  const auto octets_ligne =
      static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.depth() / 8);
  for (int y = 0; y < image.height(); ++y) {
    const uchar* ligne = image.constScanLine(y);
    for (std::size_t i = 0; i < octets_ligne; ++i) {
      h ^= ligne[i];
      h *= 0x100000001b3ULL;
    }
  }
  return h;
}

}  // namespace nerio::app
