#pragma once
// Which model server answers, and with which key: each of the address and
// the key comes from the first place that gives one — the environment, then
// .env, then what the settings page stored (the address and the model as
// settings, the key through the secret store, never in config.json).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings.h"
#include "engine/ia_client.h"
#include "net/cle_par_origine.h"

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

// The usage the AI service's keys are sealed under, and their file's name.
inline constexpr std::string_view USAGE_CLE_IA = "ia_cle";
inline constexpr std::string_view FICHIER_CLE_IA = "ia_cle.json";

// One service's key where the caller keeps a single key for it (the
// transcription service's): saved and read for the address `adresse` gives
// at that moment, so a changed address finds no key until one is saved for
// it. Without `adresse`, one key for the service whatever its address.
class CleIa {
 public:
  explicit CleIa(std::filesystem::path fichier, std::function<std::string()> adresse = {})
      : adresse_(std::move(adresse)),
        cles_(std::move(fichier), std::string(USAGE_CLE_IA), [this] { return _adresse(); }) {}

  // "" when none is stored for the current address. May block on the keyring.
  std::string lire() { return cles_.lire(_adresse()); }
  // Saves the key for the current address (empty: forgets it). Blocks like lire().
  platform::Protection enregistrer(std::string_view cle) { return cles_.enregistrer(_adresse(), cle); }
  const std::filesystem::path& fichier() const { return cles_.fichier(); }

 private:
  std::string _adresse() const { return adresse_ ? adresse_() : std::string("http://sans-adresse.invalid"); }
  std::function<std::string()> adresse_;
  net::ClesParOrigine cles_;
};

class ServiceIa {
 public:
  // The keys typed on the settings page live in `fichier_cle`, each for the
  // address it was saved for; a key stored before keys had an address
  // belongs to the address in use when it is first read.
  ServiceIa(const Settings& settings, EnvironnementIa env, std::filesystem::path fichier_cle);

  // What the next call uses: the key stored for this very address, if any.
  // May block on the first read of the stored keys.
  ParametresIa parametres();
  // The same with `cle` in place of the stored key (unless the environment
  // gives one): what the page is about to store, without waiting for it.
  ParametresIa parametres_avec(std::string cle) const;
  // The address alone, without touching the key (safe on the UI thread).
  std::string adresse() const;
  std::string modele() const;
  Provenance provenance_adresse() const;
  Provenance provenance_cle() const { return env_.cle ? env_.cle_vient : Provenance::Fenetre; }
  net::ClesParOrigine& cles_fenetre() { return cles_; }

 private:
  const Settings& settings_;
  EnvironnementIa env_;
  net::ClesParOrigine cles_;
};

}  // namespace nerio
