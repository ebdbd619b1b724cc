#pragma once
// File and folder copies that keep the source's times and permission attributes.
// Each throws std::filesystem::filesystem_error on failure.
#include <filesystem>
#include <functional>

namespace nerio::platform {

// Content, last-modification and last-access times, permissions (on Windows the
// attributes, read-only included). Replaces an existing file at `vers`, even a
// read-only one.
void _copier_fichier_meta(const std::filesystem::path& de, const std::filesystem::path& vers);

// Reads the times and permissions of the folder `de` now, and returns what puts
// them on another folder. Read before listing `de`: listing moves its access time.
using ApplicateurMeta = std::function<void(const std::filesystem::path& vers)>;
ApplicateurMeta _lire_meta_dossier(const std::filesystem::path& de);

}  // namespace nerio::platform
