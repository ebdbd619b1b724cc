#include "core/dotenv.h"

#include <cctype>

#include "core/json_file.h"
#include "core/plafonds.h"
#include "platform/environment.h"

namespace nerio {

namespace {

std::string_view sans_espaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool nom_valide(std::string_view nom) {
  if (nom.empty() || std::isdigit(static_cast<unsigned char>(nom.front()))) return false;
  for (char ch : nom) {
    if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '.')) return false;
  }
  return true;
}

// A double-quoted value may hold \n, \t, \" and \\ escapes and span lines.
std::string deguillemeter_double(std::string_view v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '\\' && i + 1 < v.size()) {
      const char n = v[++i];
      switch (n) {
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        default:
          out.push_back(n);
          break;
      }
    } else {
      out.push_back(v[i]);
    }
  }
  return out;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> analyser_dotenv(std::string_view contenu) {
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t pos = 0;
  if (contenu.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;  // byte-order mark
  while (pos < contenu.size()) {
    std::size_t fin = contenu.find('\n', pos);
    if (fin == std::string_view::npos) fin = contenu.size();
    std::string_view ligne = sans_espaces(contenu.substr(pos, fin - pos));
    pos = fin + 1;
    if (ligne.empty() || ligne.front() == '#') continue;
    if (ligne.substr(0, 7) == "export ") ligne = sans_espaces(ligne.substr(7));
    const std::size_t egal = ligne.find('=');
    if (egal == std::string_view::npos) continue;
    const std::string_view nom = sans_espaces(ligne.substr(0, egal));
    if (!nom_valide(nom)) continue;
    std::string_view brut = sans_espaces(ligne.substr(egal + 1));
    std::string valeur;
    if (!brut.empty() && (brut.front() == '"' || brut.front() == '\'')) {
      const char q = brut.front();
      // The closing quote must be on the same line; an unterminated quote
      // makes the line garbage, skipped without swallowing the lines after it.
      std::size_t k = 1;
      while (k < brut.size() && !(brut[k] == q && (q == '\'' || brut[k - 1] != '\\'))) ++k;
      if (k >= brut.size()) continue;
      const std::string_view dedans = brut.substr(1, k - 1);
      valeur = q == '"' ? deguillemeter_double(dedans) : std::string(dedans);
    } else {
      // An unquoted value ends at " #" (an inline comment).
      const std::size_t diese = brut.find(" #");
      if (diese != std::string_view::npos) brut = sans_espaces(brut.substr(0, diese));
      valeur = std::string(brut);
    }
    out.emplace_back(std::string(nom), std::move(valeur));
  }
  return out;
}

std::size_t charger_dotenv(const std::filesystem::path& fichier) {
  const auto contenu = lire_fichier(fichier, PLAFOND_DOTENV);
  if (!contenu) return 0;
  std::size_t ajoutes = 0;
  for (const auto& [nom, valeur] : analyser_dotenv(*contenu)) {
    if (platform::lire_env(nom)) continue;
    if (platform::definir_env(nom, valeur)) ++ajoutes;
  }
  return ajoutes;
}

}  // namespace nerio
