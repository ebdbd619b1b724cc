#include "app/window/tampon_fenetre.h"

#include <QBackingStore>
#include <QImage>
#include <QWidget>

#include "platform/large_pages.h"

namespace nerio::app {

void preparer_tampon(QWidget* fenetre) {
  QBackingStore* tampon = fenetre->backingStore();
  if (tampon == nullptr) return;
  tampon->resize(fenetre->size());
  const QPaintDevice* surface = tampon->paintDevice();
  if (surface == nullptr || surface->devType() != QInternal::Image) return;
  const auto* image = static_cast<const QImage*>(surface);
  platform::demander_grandes_pages(image->constBits(), static_cast<std::size_t>(image->sizeInBytes()));
}

}  // namespace nerio::app
