#pragma once
// ".env" files: NAME=value lines with the usual conventions (comments, blank
// lines, single or double quotes, an "export " prefix).
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nerio {

std::vector<std::pair<std::string, std::string>> analyser_dotenv(std::string_view contenu);
// Adds the file's variables that are not already set; returns how many were
// added. A missing or unreadable file adds nothing.
std::size_t charger_dotenv(const std::filesystem::path& fichier);

}  // namespace nerio
