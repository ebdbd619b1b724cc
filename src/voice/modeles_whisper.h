#pragma once
// The built-in recognizer's models: the three the settings offer, where each
// is kept, and its download from the model hub (the hub's own files, turned
// into the engine's format on this machine), with progress and a way to stop.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace nerio {

struct ModeleWhisper {
  std::string_view nom;    // as reconnaissance_modele names it
  std::string_view depot;  // on the hub
  std::uint64_t octets_hub;      // what the download brings (the weights in single precision)
  std::uint64_t octets_moteur;   // the engine's file, in half precision
};
inline constexpr ModeleWhisper MODELES_WHISPER[] = {
    {"tiny", "openai/whisper-tiny", 151061672, 77691713},
    {"base", "openai/whisper-base", 290403936, 147951465},
    {"small", "openai/whisper-small", 966995080, 487601967},
};
// The model users get when reconnaissance_modele is empty.
inline constexpr std::string_view MODELE_WHISPER_PAR_DEFAUT = "base";

// The model of that name; an empty name gives the default one.
std::optional<ModeleWhisper> modele_whisper(std::string_view nom);

// Where the built-in models are kept: "modeles" in the data folder.
std::filesystem::path dossier_modeles(const std::filesystem::path& data_dir);
// The engine's file of a known model in `dossier`, or, for any other value of
// reconnaissance_modele, that value as a path of its own (a file the user picked).
std::filesystem::path fichier_modele(std::string_view reglage, const std::filesystem::path& dossier);

// The hub: HF_ENDPOINT when set (a mirror, or a local peer), else huggingface.co.
std::string adresse_hub();

struct ProgresModele {
  bool conversion = false;   // false: downloading
  std::uint64_t octets = 0;  // received so far (downloading)
  std::uint64_t total = 0;   // expected in all (downloading)
  double fraction = 0;       // of the whole job, 0 to 1
};

struct OptionsTelechargement {
  std::string hub = adresse_hub();
  std::function<void(const ProgresModele&)> progres;  // on the downloading thread
  const std::atomic<bool>* annule = nullptr;          // raised: stops soon, leaves nothing behind
  std::chrono::milliseconds delai_connexion{15000};
  std::chrono::milliseconds delai_donnees{30000};     // longest silence of the hub
};

struct ResultatTelechargement {
  bool reussi = false;
  bool annule = false;
  std::string raison;  // French, when it did not succeed
  std::filesystem::path fichier;
};

// Downloads `m` into `dossier` and converts it; blocks (minutes for a large
// model): never on the UI thread. An earlier file of the model stays until
// the new one is whole. Never throws.
ResultatTelechargement telecharger_modele(const ModeleWhisper& m, const std::filesystem::path& dossier,
                                          const OptionsTelechargement& options = {});

// "148 Mo", "1,2 Go".
std::string taille_lisible(std::uint64_t octets);

}  // namespace nerio
