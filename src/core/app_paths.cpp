#include "core/app_paths.h"

#include "core/path_text.h"

#include <stdexcept>
#include <system_error>

#include "platform/environment.h"
#include "platform/known_folders.h"

namespace nerio {

AppPaths chemins_depuis_source(const std::filesystem::path& source_dir) {
  AppPaths p;
  p.source_dir = source_dir;
  p.app_home = source_dir;
  p.data_dir = source_dir / ".nerio_data";
  p.private_dir = source_dir / ".private";
  p.env_file = source_dir / ".env";
  return p;
}

AppPaths chemins_depuis_home(const std::filesystem::path& app_home, const std::filesystem::path& source_dir) {
  AppPaths p;
  p.source_dir = source_dir;
  p.app_home = app_home;
  p.data_dir = app_home / "data";
  p.private_dir = app_home / "private";
  p.env_file = app_home / ".env";
  return p;
}

std::filesystem::path chercher_images(const std::filesystem::path& dossier_programme,
                                      const std::filesystem::path& source_dir) {
  for (const auto& d :
       {dossier_programme / "images", dossier_programme / ".." / "share" / "neria" / "images"}) {
    std::error_code ec;
    if (!dossier_programme.empty() && std::filesystem::is_directory(d, ec)) return d.lexically_normal();
  }
  return source_dir / "images";
}

namespace {

AppPaths chemins_sans_images(bool package) {
  if (package) {
    const auto donnees = platform::dossier_donnees_utilisateur();
    // Never a folder relative to wherever the program was started from.
    if (donnees.empty())
      throw std::runtime_error(
          "dossier des données introuvable : HOME n'est pas défini (ou n'est pas un chemin absolu) et "
          "XDG_DATA_HOME non plus");
    return chemins_depuis_home(donnees / "Neria", platform::dossier_executable());
  }
  if (auto s = platform::lire_env("NERIA_SOURCE_DIR"); s && !s->empty()) {
    return chemins_depuis_source(chemin_utf8(*s));
  }
  return chemins_depuis_source(chemin_utf8(NERIA_SOURCE_ROOT));
}

}  // namespace

AppPaths determiner_chemins(bool package) {
  AppPaths p = chemins_sans_images(package);
  p.images = chercher_images(platform::dossier_executable(), p.source_dir);
  return p;
}

void creer_dossiers(const AppPaths& chemins) {
  for (const auto& dossier : {chemins.data_dir, chemins.private_dir}) {
    std::error_code ec;
    std::filesystem::create_directories(dossier, ec);
    if (ec || !std::filesystem::is_directory(dossier)) {
      throw std::runtime_error("impossible de créer le dossier " + utf8(dossier) + ": " +
                               (ec ? ec.message() : std::string("ce n'est pas un dossier")));
    }
  }
}

}  // namespace nerio
