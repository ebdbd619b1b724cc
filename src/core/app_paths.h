#pragma once
// Where the program keeps its files. Fixed once at start-up.
#include <filesystem>

namespace nerio {

struct AppPaths {
  std::filesystem::path source_dir;   // SOURCE_DIR: .env and images/
  std::filesystem::path app_home;     // APP_HOME
  std::filesystem::path data_dir;     // DATA_DIR
  std::filesystem::path private_dir;  // PRIVATE_DIR
  std::filesystem::path images;       // the pictures' folder found at start-up; empty: source_dir/images
  // ".env": beside the sources, or in APP_HOME for the packaged program,
  // whose own files are the system's and not the user's to edit.
  std::filesystem::path env_file;

  std::filesystem::path config_file() const { return data_dir / "config.json"; }
  std::filesystem::path conversations_file() const { return data_dir / "conversations.json"; }
  std::filesystem::path security_log() const { return data_dir / "security.log"; }
  std::filesystem::path notes_file() const { return data_dir / "notes.txt"; }
  std::filesystem::path restaurants_file() const { return data_dir / "restaurants_state.json"; }
  std::filesystem::path minuteurs_file() const { return data_dir / "minuteurs.json"; }
  std::filesystem::path menus_dir() const { return data_dir / "menus"; }
  std::filesystem::path images_dir() const { return images.empty() ? source_dir / "images" : images; }
};

// True in the packaged application (build switch NERIA_PACKAGED).
constexpr bool mode_package() {
#ifdef NERIA_PACKAGED
  return true;
#else
  return false;
#endif
}

// Source mode: SOURCE_DIR is the source tree (NERIA_SOURCE_DIR in the
// environment overrides it, which lets tests and scripts run against a scratch
// tree). Packaged mode: APP_HOME is the per-user data root, then "Neria",
// which also holds the user's .env.
AppPaths determiner_chemins(bool package = mode_package());
AppPaths chemins_depuis_source(const std::filesystem::path& source_dir);
AppPaths chemins_depuis_home(const std::filesystem::path& app_home, const std::filesystem::path& source_dir);

// The pictures' folder: "images" beside the program first (where an installer
// puts them), then the installed share folder ("../share/neria/images" from
// the program's folder, as installed on Linux), then SOURCE_DIR's "images".
// The first that is a folder; SOURCE_DIR's when none is.
std::filesystem::path chercher_images(const std::filesystem::path& dossier_programme,
                                      const std::filesystem::path& source_dir);

// Creates DATA_DIR and PRIVATE_DIR with their parents. Throws
// std::runtime_error naming the folder that could not be created.
void creer_dossiers(const AppPaths& chemins);

}  // namespace nerio
