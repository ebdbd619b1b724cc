#pragma once
// Which model server answers, and with which key: each of the address and
// the key comes from the first place that gives one — the environment, then
// .env, then what the settings page stored (the address and the model as
// settings, the key through the secret store, never in config.json).
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings.h"
#include "engine/ia_client.h"
#include "platform/secret_store.h"

namespace nerio {

// The choices of the settings page: each fills the address ("Autre" leaves
// it to the user).
struct PresetIa {
  std::string_view libelle;
  std::string_view adresse;  // empty for "Autre"
};
inline constexpr PresetIa PRESETS_IA[] = {
    {"MiMo (par défaut)", API_BASE_PAR_DEFAUT},
    {"Ollama — http://127.0.0.1:11434/v1", "http://127.0.0.1:11434/v1"},
    {"llama.cpp — http://127.0.0.1:8080/v1", "http://127.0.0.1:8080/v1"},
    {"LM Studio — http://127.0.0.1:1234/v1", "http://127.0.0.1:1234/v1"},
    {"Autre", ""},
};
// The preset whose address this is (a trailing '/' aside), else "Autre".
std::size_t preset_pour_adresse(std::string_view adresse);

enum class Provenance { Environnement, FichierEnv, Fenetre, ParDefaut };

// MIMO_API_BASE and MIMO_API_KEY as start-up found them, and where from.
struct EnvironnementIa {
  std::optional<std::string> adresse;
  Provenance adresse_vient = Provenance::ParDefaut;
  std::optional<std::string> cle;
  Provenance cle_vient = Provenance::ParDefaut;
};

// Applies `dotenv` (variables already set keep their value) and reads both
// variables, telling those the environment had from those the file added.
// Blank values count as unset.
EnvironnementIa charger_environnement_ia(const std::filesystem::path& dotenv);

// The key typed on the settings page, sealed for this user (a key in the
// keyring, or DPAPI); where nothing can seal, an owner-only file holds it.
// The file: {"protection":"secret-service"|"dpapi","cle":"<hex of the sealed bytes>"}
//       or {"protection":"permissions","cle":"<the key>"}.
class CleIa {
 public:
  explicit CleIa(std::filesystem::path fichier) : fichier_(std::move(fichier)) {}

  // "" when none is stored or it cannot be opened. The first call may block
  // on the keyring: never on the UI thread. Later calls answer from memory.
  std::string lire();
  // Seals and writes the key (empty: removes the file). Blocks like lire().
  // Throws std::system_error / std::runtime_error when it cannot be written;
  // the earlier key then stays. Says whether the keyring sealed it.
  platform::Protection enregistrer(std::string_view cle);
  const std::filesystem::path& fichier() const { return fichier_; }

 private:
  std::filesystem::path fichier_;
  std::mutex mutex_;
  std::optional<std::string> connue_;
};

class ServiceIa {
 public:
  ServiceIa(const Settings& settings, EnvironnementIa env, std::filesystem::path fichier_cle)
      : settings_(settings), env_(std::move(env)), cle_(std::move(fichier_cle)) {}

  // What the next call uses. May block on the first read of the stored key.
  ParametresIa parametres();
  // The same with `cle` in place of the stored key (unless the environment
  // gives one): what the page is about to store, without waiting for it.
  ParametresIa parametres_avec(std::string cle) const;
  // The address alone, without touching the key (safe on the UI thread).
  std::string adresse() const;
  std::string modele() const;
  Provenance provenance_adresse() const;
  Provenance provenance_cle() const { return env_.cle ? env_.cle_vient : Provenance::Fenetre; }
  CleIa& cle_fenetre() { return cle_; }

 private:
  const Settings& settings_;
  EnvironnementIa env_;
  CleIa cle_;
};

}  // namespace nerio
