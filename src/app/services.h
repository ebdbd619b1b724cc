#pragma once
// What the window needs from the core, passed in by whoever builds it (the
// entry point wires the real engine and voice; tests may pass their own).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/app_paths.h"
#include "core/settings.h"
#include "services/restaurants.h"

namespace nerio {

struct ServicesNerio {
  Settings* settings = nullptr;
  AppPaths chemins;
  // The restaurant directory shared with the reply engine; left empty, the
  // window keeps one of its own over chemins' state file.
  RestaurantStore* restaurants = nullptr;
  // Runs on a background thread. std::nullopt: no reply. Throws when the
  // guard steps fail (the message then stays without a reply).
  std::function<std::optional<std::string>(const std::string&)> repondre;
  std::function<void(const std::string&)> parler;  // returns at once
  std::function<std::string(int)> ecouter;         // blocks; lower-case text or ""
  // Actions on the computer; left empty, they do nothing. False when the
  // browser or the file manager could not be started.
  std::function<bool(const std::string&)> ouvrir_url;
  std::function<bool(const std::filesystem::path&)> ouvrir_dossier;
};

}  // namespace nerio
