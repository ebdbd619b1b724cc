#pragma once
// The built-in offline recognizer: Whisper run in this process by
// whisper.cpp, on a model file in the engine's format (whisper_conversion.h
// makes one from the model hub's files). A loaded model is kept for the next
// phrase; loading another file replaces it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>

#include "core/settings.h"
#include "voice/service_transcription.h"

namespace nerio {

// False in a build made without the engine.
bool moteur_whisper_disponible();

class MoteurWhisper {
 public:
  MoteurWhisper();
  ~MoteurWhisper();
  MoteurWhisper(const MoteurWhisper&) = delete;
  MoteurWhisper& operator=(const MoteurWhisper&) = delete;

  // The phrase at 16 kHz for a language code ("fr"). The first call with a
  // file loads it (a second or so). Safe from any thread: one phrase at a
  // time. Never throws.
  Transcription transcrire(const std::filesystem::path& modele, std::span<const std::int16_t> phrase,
                           std::string_view langue);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::mutex mutex_;
};

// What SpeechInput::Options::integree takes: the model reconnaissance_modele
// names (in `dossier` for tiny, base and small), run by one engine that lives
// as long as the process.
std::function<Transcription(std::span<const std::int16_t>, std::string_view)> reconnaissance_integree(
    const Settings& settings, std::filesystem::path dossier);

}  // namespace nerio
