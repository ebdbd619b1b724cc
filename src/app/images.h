#pragma once
// Pictures beside the program: loading and exact-size scaling.
#include <QImage>
#include <filesystem>
#include <optional>

namespace nerio::app {

// The picture at `chemin` (PNG, JPEG, WEBP), or nothing when it is missing or
// cannot be decoded.
std::optional<QImage> charger_image(const std::filesystem::path& chemin);

// Scales to exactly largeur x hauteur (proportions not kept) with a separable
// Lanczos-3 filter, on premultiplied pixels so transparent edges stay clean.
QImage redimensionner_lanczos(const QImage& source, int largeur, int hauteur);

}  // namespace nerio::app
