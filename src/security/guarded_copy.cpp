#include "security/guarded_copy.h"

#include "core/path_text.h"
#include "core/text.h"
#include "platform/copy_metadata.h"

#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace nerio {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 8> EXTENSIONS_DANGEREUSES = {
    ".exe", ".bat", ".cmd", ".com", ".pif", ".scr", ".vbs", ".js",
};

// The data folder when run from the sources, and the build tree the scripts leave beside them.
constexpr std::array<std::string_view, 2> DOSSIERS_EXCLUS = {".nerio_data", "build"};

// Paths in the log read the same on every platform: folder, backslash, name.
std::string _joindre(const std::string& dossier, const std::string& nom) {
  if (!dossier.empty() && (dossier.back() == '/' || dossier.back() == '\\')) return dossier + nom;
  return dossier + "\\" + nom;
}

// From the last dot of the last component; dots that open the name do not count.
std::string _extension(std::string_view chemin) {
  const auto sep = chemin.find_last_of("/\\");
  std::string_view nom = sep == std::string_view::npos ? chemin : chemin.substr(sep + 1);
  const auto debut = nom.find_first_not_of('.');
  if (debut == std::string_view::npos) return {};
  const auto point = nom.rfind('.');
  if (point == std::string_view::npos || point < debut) return {};
  return std::string(nom.substr(point));
}

bool _meme_entree(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

// With `lien_final` false a link at the end stays itself: deleting it leaves its target alone.
std::vector<fs::path> _composants(const fs::path& p, bool lien_final) {
  std::error_code ec;
  fs::path complet = fs::absolute(p, ec);
  if (!ec) {
    complet = lien_final ? fs::weakly_canonical(complet, ec)
                         : fs::weakly_canonical(complet.parent_path(), ec) / complet.filename();
  }
  if (ec) return {};
  std::vector<fs::path> parts;
  for (const auto& c : complet) {
    if (!c.empty()) parts.push_back(c);  // a trailing separator gives an empty part
  }
  return parts;
}

// True when `interieur` is `dossier` or lies somewhere below it.
bool _est_dans(const fs::path& interieur, bool lien_interieur, const fs::path& dossier, bool lien_dossier) {
  const auto i = _composants(interieur, lien_interieur);
  const auto d = _composants(dossier, lien_dossier);
  return !d.empty() && d.size() <= i.size() && std::equal(d.begin(), d.end(), i.begin());
}

[[noreturn]] void _refuser(const char* quoi, const fs::path& s, const fs::path& d) {
  throw fs::filesystem_error(quoi, s, d, std::make_error_code(std::errc::invalid_argument));
}

void _copier_arbre(const fs::path& de, const fs::path& vers) {
  const auto meta = platform::_lire_meta_dossier(de);
  fs::create_directories(vers);
  for (const auto& entree : fs::directory_iterator(de)) {
    const fs::path cible = vers / entree.path().filename();
    if (entree.is_directory()) {
      _copier_arbre(entree.path(), cible);
    } else if (entree.is_regular_file()) {
      platform::_copier_fichier_meta(entree.path(), cible);
    }
    // Anything else (a dangling link, a pipe, a device) has no content to keep.
  }
  // Last, so the files written inside do not move the folder's times.
  meta(vers);
}

}  // namespace

bool verifier_fichier(const std::string& path, SecurityLog& journal) {
  const std::string ext = text::minuscules(_extension(path));
  const bool dangereux = std::find(EXTENSIONS_DANGEREUSES.begin(), EXTENSIONS_DANGEREUSES.end(), ext) !=
                         EXTENSIONS_DANGEREUSES.end();
  if (dangereux) journal.log_securite("ALERT", "Fichier dangereux détecté: " + path);
  return !dangereux;
}

bool sauvegarde_securisee(const std::string& source, const std::string& dest, SecurityLog& journal,
                          std::string* raison) {
  const auto echec = [&](std::string_view event, const std::string& details) {
    if (raison != nullptr) *raison = details;
    journal.log_securite(event, details);
    return false;
  };
  try {
    const fs::path dossier_source = chemin_utf8(source);
    const fs::path dossier_dest = chemin_utf8(dest);
    for (const auto& entree : fs::directory_iterator(dossier_source)) {
      const fs::path nom = entree.path().filename();
      const std::string nom_texte = utf8(nom);
      const std::string s = _joindre(source, nom_texte);
      const fs::path s_chemin = entree.path();
      const fs::path d_chemin = dossier_dest / nom;

      if (entree.is_regular_file()) {
        if (!verifier_fichier(s, journal)) {
          journal.log_securite("BLOCK", "Fichier bloqué: " + s);
          continue;
        }
        // Copying a file onto itself would truncate it.
        if (_meme_entree(s_chemin, d_chemin))
          _refuser("source et destination identiques", s_chemin, d_chemin);
        platform::_copier_fichier_meta(s_chemin, d_chemin);
        if (fs::exists(fs::symlink_status(d_chemin))) {
          if (fs::file_size(s_chemin) != fs::file_size(d_chemin)) {
            return echec("ERROR", "Erreur intégrité: " + s);
          }
        } else {
          return echec("ERROR", "Échec copie: " + s);
        }
      } else if (entree.is_directory() && std::find(DOSSIERS_EXCLUS.begin(), DOSSIERS_EXCLUS.end(),
                                                    nom_texte) == DOSSIERS_EXCLUS.end()) {
        // Deleting a destination that holds the source would destroy what is being copied,
        // and a destination inside the source would be copied into itself without end.
        // The destination entry is deleted, not followed, so a link there counts as itself.
        if (_est_dans(s_chemin, true, d_chemin, false))
          _refuser("la destination contient la source", s_chemin, d_chemin);
        if (_est_dans(d_chemin, false, s_chemin, true))
          _refuser("la destination est dans la source", s_chemin, d_chemin);
        if (fs::exists(fs::symlink_status(d_chemin))) fs::remove_all(d_chemin);
        _copier_arbre(s_chemin, d_chemin);
      }
      // Excluded folders and other kinds of entries are left alone on both sides.
    }
    journal.log_securite("BACKUP", "Sauvegarde réussie: " + source + " → " + dest);
    return true;
  } catch (const std::exception& e) {
    return echec("ERROR", std::string("Erreur sauvegarde: ") + e.what());
  }
}

}  // namespace nerio
