#pragma once
// A natural voice from an OpenAI-style speech service (POST
// <adresse>/audio/speech, a Piper or Kokoro server): each text is fetched as
// a WAV clip and played. While voix_moteur is not "service", or when the
// service fails, the system engine speaks the text instead.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "voice/audio_output.h"
#include "voice/speech_engine.h"
#include "voice/speech_output.h"

namespace nerio {

// A sentence of WAV at 24 kHz is a few hundred kilobytes; a text of 700 code
// points stays well below this.
inline constexpr std::size_t CORPS_MAX_VOIX = std::size_t{32} << 20;

struct OptionsServiceVoix {
  std::chrono::milliseconds delai_connexion{3000};
  std::chrono::milliseconds delai_donnees{15000};
  std::chrono::milliseconds delai_total{60000};
  std::size_t corps_max = CORPS_MAX_VOIX;
  // The key for an address (empty: no Authorization header). Called on the
  // voice thread.
  std::function<std::string(std::string_view adresse)> cle;
  // Why the service failed, the first time of each run of failures. Called
  // on the voice thread.
  std::function<void(const std::string& raison)> sur_echec;
};

// The JSON body of one text.
std::string corps_voix(std::string_view texte, std::string_view modele, std::string_view nom);

class ServiceVoix final : public SpeechEngine {
 public:
  // `systeme` may be null: a failing service then leaves the text unspoken.
  ServiceVoix(std::unique_ptr<SortieAudio> sortie, std::unique_ptr<SpeechEngine> systeme,
              OptionsServiceVoix options);

  std::vector<VoixInstallee> voix() override;
  void choisir_voix(const std::string& identifiant) override;
  void regler_vitesse(double mots_par_minute) override;
  void regler_volume(double fraction) override;
  void regler_voix(const ReglagesVoix& reglages) override;
  void dire(std::string_view texte) override;
  void arreter() override;
  void couper() noexcept override;
  void reprendre() noexcept override;

 private:
  // Empty when the clip was played (or cut); otherwise why it could not be.
  std::string _dire_par_service(std::string_view texte);

  std::unique_ptr<SortieAudio> sortie_;
  std::unique_ptr<SpeechEngine> systeme_;
  OptionsServiceVoix options_;
  ReglagesVoix reglages_;
  double volume_ = 1.0;
  bool en_echec_ = false;  // the last text went to the system engine
};

// The engine the voice thread uses: the service voice over the system one
// (espeak-ng here, SAPI 5 on Windows).
FabriqueMoteur fabrique_moteur_avec_service(OptionsServiceVoix options);

// The program's options: the key kept in <dossier_prive>/voix_cle.json for
// the service's origin, each failure written on the console and then handed
// to `sur_echec` (may be empty).
OptionsServiceVoix options_service_voix(const std::filesystem::path& dossier_prive,
                                        std::function<void(const std::string&)> sur_echec = {});

}  // namespace nerio
