#pragma once
// The security log's lines without their "[date time] " prefix, whose form is
// checked: a line without it comes back marked "<sans date> ".
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "core/json_file.h"

namespace nerio::test {

inline std::vector<std::string> lignes_du_journal(const std::filesystem::path& fichier) {
  const std::string texte = lire_fichier(fichier).value_or("");
  const std::string fin(fin_de_ligne());
  static const std::regex prefixe(R"(^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\] )");
  std::vector<std::string> out;
  for (std::size_t pos = 0; pos < texte.size();) {
    auto k = texte.find(fin, pos);
    if (k == std::string::npos) k = texte.size();
    std::string ligne = texte.substr(pos, k - pos);
    std::smatch m;
    out.push_back(std::regex_search(ligne, m, prefixe) ? ligne.substr(m.length(0)) : "<sans date> " + ligne);
    pos = k + fin.size();
  }
  return out;
}

// A text as the log writes it: each backslash twice, so that no path reads as
// an escape.
inline std::string barres_echappees(const std::string& s) {
  std::string out;
  for (char ch : s) out += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
  return out;
}

}  // namespace nerio::test
