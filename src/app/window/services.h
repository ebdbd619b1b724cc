#pragma once
// What the window needs from the core, passed in by whoever builds it (the
// entry point wires the real engine and voice; tests may pass their own).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/app_paths.h"
#include "core/settings.h"
#include "engine/minuteurs.h"
#include "engine/source_reponse.h"
#include "platform/ouverture.h"
#include "platform/raccourci_global.h"
#include "services/restaurants.h"
#include "voice/speech_input.h"

namespace nerio {

class ServiceIa;
class CleIa;

struct ServicesNerio {
  Settings* settings = nullptr;  // left empty, the window keeps one over chemins' file
  AppPaths chemins;
  // The restaurant directory shared with the reply engine; left empty, the
  // window keeps one of its own over chemins' state file.
  RestaurantStore* restaurants = nullptr;
  // Runs on a background thread. std::nullopt: no reply. Throws when the
  // guard steps fail (the message then stays without a reply).
  std::function<std::optional<std::string>(const std::string&)> repondre;
  // The same, with a listener that receives the pieces of a reply of the AI
  // service while they arrive, on the message's thread. Empty: `repondre`.
  std::function<std::optional<std::string>(const std::string&, const std::function<void(std::string_view)>&)>
      repondre_progressif;
  // The same with what gave the reply and how long it took, for the line
  // under its bubble; when set, used instead of the two above.
  std::function<Reponse(const std::string&, const std::function<void(std::string_view)>&)>
      repondre_avec_source;
  std::function<void(const std::string&)> parler;  // returns at once
  // A reply's tour, taken when its message is sent, and its pieces spoken
  // in it: a stop silences every tour taken before it, pieces to come
  // included. Left empty, every text is spoken through `parler`.
  std::function<std::uint64_t()> nouveau_tour;
  std::function<void(const std::string&, std::uint64_t)> parler_dans_tour;
  std::function<std::string(int)> ecouter;  // blocks; lower-case text or ""
  // The same with why nothing came (for the "Micro" card); when set, used
  // instead of ecouter.
  std::function<SpeechInput::Ecoute(int)> ecouter_en_detail;
  // Ends the sentence being read and empties the voice's queue; at once.
  std::function<void()> arreter_voix;
  // Ends the recording of the ecouter in progress now; what was said is kept.
  std::function<void()> finir_ecoute;
  // Makes the ecouter in progress, or the next one, end with the phrase
  // (a tap or a click: nobody holds a key to say when it ends).
  std::function<void()> finir_avec_la_phrase;
  // The global push-to-talk key, whose callback runs on a thread of its own.
  // Left empty, the window has none.
  std::function<std::unique_ptr<platform::RaccourciGlobal>(platform::RaccourciGlobal::Rappel)> raccourci;
  // Actions on the computer, run on a background thread; left empty, they do
  // nothing. They fail when the browser or the file manager cannot be started
  // or reports a failure.
  std::function<platform::Ouverture(const std::string&)> ouvrir_url;
  std::function<platform::Ouverture(const std::filesystem::path&)> ouvrir_dossier;
  // The model server of the settings page; left empty, its section only
  // stores the address and the model.
  ServiceIa* service_ia = nullptr;
  // Timers, alarms and reminders the engine keeps (shared with it); left
  // empty, the window watches none. `horloge` decides when one is due;
  // left empty, the system's clock.
  MagasinMinuteurs* minuteurs = nullptr;
  Horloge horloge{};
  CleIa* cle_reconnaissance = nullptr;  // the transcription service's key
};

}  // namespace nerio
