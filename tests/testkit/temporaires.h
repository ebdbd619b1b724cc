#pragma once
// The temporary files a state file's writer left in a folder: "<name>.tmp…".
// (The "<name>.lock" files of the advisory locks stay on purpose.)
#include <filesystem>
#include <string>
#include <vector>

namespace nerio::test {

inline std::vector<std::string> fichiers_temporaires(const std::filesystem::path& dossier) {
  std::vector<std::string> noms;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dossier, ec), fin; !ec && it != fin; it.increment(ec)) {
    const std::string nom = it->path().filename().string();
    if (nom.find(".tmp") != std::string::npos) noms.push_back(nom);
  }
  return noms;
}

}  // namespace nerio::test
