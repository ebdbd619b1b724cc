#pragma once
// Pictures beside the program: loading, exact-size scaling, and scaled copies
// prepared once.
#include <QImage>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace nerio::app {

// The picture at `chemin` (PNG, JPEG, WEBP), or nothing when it is missing or
// cannot be decoded.
std::optional<QImage> charger_image(const std::filesystem::path& chemin);

// Scales to exactly largeur x hauteur (proportions not kept) with a separable
// Lanczos-3 filter, on premultiplied pixels so transparent edges stay clean.
QImage redimensionner_lanczos(const QImage& source, int largeur, int hauteur);

// charger_image then redimensionner_lanczos, done once: the result is kept in
// memory for the life of the process and, when `cache_dir` is not empty, in a
// file there keyed by the source's size and modification time, so a later
// start reads it back instead of decoding and filtering again. Nothing when
// the source is missing or cannot be decoded.
std::optional<QImage> image_redimensionnee(const std::filesystem::path& source, int largeur, int hauteur,
                                           const std::filesystem::path& cache_dir);

// charger_image, done once in the same way: the decoded picture at its own size.
std::optional<QImage> image_preparee(const std::filesystem::path& source,
                                     const std::filesystem::path& cache_dir);

// A drawing made once, by its name: from memory, else from the copy `nom` in
// `cache_dir`, else made by `dessiner` (32 bits a pixel) and kept in both;
// older copies whose names start with `prefixe` go. Null when `dessiner`
// gives nothing.
QImage dessin_prepare(const std::filesystem::path& cache_dir, const std::string& prefixe,
                      const std::string& nom, const std::function<QImage()>& dessiner);

// A prepared copy from its file's bytes: nothing when the header, the size or
// the checksum of the pixels is not right.
std::optional<QImage> copie_depuis_octets(std::string_view octets);

// Forgets the copies kept in memory (the files stay): a fresh start, for tests.
void oublier_images_en_memoire();

}  // namespace nerio::app
