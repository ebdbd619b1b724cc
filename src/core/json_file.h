#pragma once
// Whole-file reads and writes for the program's state files.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nerio {

// The platform's text line end: "\r\n" on Windows, "\n" elsewhere.
std::string_view fin_de_ligne();
// Turns every "\n" of a text into the platform's line end.
std::string avec_fins_de_ligne(std::string_view texte);

std::optional<std::string> lire_fichier(const std::filesystem::path& chemin);

// Writes the bytes to a temporary file in the same folder, flushes it, then
// renames it over the target, so a failure never leaves a shorter file.
// Creates the folder when missing. Throws std::system_error on failure, with
// the target file left as it was.
void ecrire_fichier_atomique(const std::filesystem::path& chemin, std::string_view octets);

// Opens, appends and closes. Throws std::system_error on failure.
void ajouter_au_fichier(const std::filesystem::path& chemin, std::string_view octets);

}  // namespace nerio
