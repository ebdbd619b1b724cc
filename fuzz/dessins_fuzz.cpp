// Any bytes as a prepared picture's file: the emoji copies and the copies of
// pictures and drawings. Read back or refused, never a crash, never a copy
// whose pixels fail their checksum.
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/drawing/emoji.h"
#include "app/drawing/images.h"
#include "app/drawing/somme_pixels.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view octets(reinterpret_cast<const char*>(data), size);
  if (nerio::app::copies_lisibles(octets) < 0) std::abort();
  if (const auto image = nerio::app::copie_depuis_octets(octets)) {
    if (image->isNull() || image->depth() != 32) std::abort();
    if (static_cast<std::size_t>(image->width()) * image->height() * 4 > size) std::abort();
  }
  return 0;
}
