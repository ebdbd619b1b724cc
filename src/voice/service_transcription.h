#pragma once
// Client of an OpenAI-style audio transcription service
// (POST <adresse>/audio/transcriptions): whisper.cpp's server, speaches,
// LocalAI and the like. The phrase goes as a WAV file in a multipart form.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "net/delais.h"

namespace nerio {

// {"text": "..."} for a phrase of a few seconds stays far below this.
inline constexpr std::size_t CORPS_MAX_TRANSCRIPTION = std::size_t{64} << 10;
// A transcript longer than this is no phrase of five seconds.
inline constexpr std::size_t TRANSCRIPTION_MAX_POINTS = 1000;
// What goes in the "model" field when none is set: OpenAI's name, which
// LocalAI uses too; whisper.cpp's server ignores the field.
inline constexpr std::string_view MODELE_TRANSCRIPTION_PAR_DEFAUT = "whisper-1";

struct OptionsTranscription {
  std::string adresse;  // up to /v1, without the endpoint
  std::string modele;   // empty: MODELE_TRANSCRIPTION_PAR_DEFAUT
  std::string cle;      // empty: no Authorization header
  std::chrono::milliseconds delai_connexion{5000};
  std::chrono::milliseconds delai_donnees{20000};
  std::chrono::milliseconds delai_total = net::DELAI_TOTAL_PAROLE;
  std::size_t corps_max = CORPS_MAX_TRANSCRIPTION;
};

// The presets of the settings page, each filling the address and the model.
struct PresetTranscription {
  std::string_view libelle;
  std::string_view adresse;  // empty for "Autre"
  std::string_view modele;
};
inline constexpr PresetTranscription PRESETS_TRANSCRIPTION[] = {
    {"whisper.cpp (serveur) — http://127.0.0.1:8080/v1", "http://127.0.0.1:8080/v1", ""},
    {"faster-whisper / speaches — http://127.0.0.1:8000/v1", "http://127.0.0.1:8000/v1",
     "Systran/faster-whisper-small"},
    {"LocalAI — http://127.0.0.1:8080/v1", "http://127.0.0.1:8080/v1", "whisper-1"},
    {"Autre", "", ""},
};
// The preset with this address and model (a trailing '/' aside), else "Autre".
std::size_t preset_transcription(std::string_view adresse, std::string_view modele);

struct Transcription {
  enum class Genre {
    Reconnu,      // a transcript came back
    Rien,         // the service answered, with an empty transcript
    CleRefusee,   // 401 or 403
    Injoignable,  // no connection, no answer in time
    PasOpenAi,    // something answered, but not this protocol
    Erreur,       // an OpenAI-style error (unknown model, bad audio...)
  };
  Genre genre = Genre::Injoignable;
  std::string texte;   // with Reconnu: the transcript, trimmed, as the service wrote it
  std::string raison;  // otherwise: why, in French
  long statut = 0;  // the HTTP status, when the service answered
  std::chrono::milliseconds duree{0};
};

// The form: the WAV file, the model, the language and the answer's format.
// `frontiere` must not occur in `wav`.
std::string corps_transcription(std::string_view wav, std::string_view modele, std::string_view langue,
                                std::string_view frontiere);
// A boundary that `contenu` does not contain.
std::string frontiere_pour(std::string_view contenu);
// The transcript of a {"text": ...} answer, trimmed, its control characters
// made blanks; nothing when the answer is not one, or is not UTF-8 or too long.
std::optional<std::string> texte_de_transcription(std::string_view corps);

// Sends the phrase (16-bit mono) for the language (a code such as "fr").
// Blocks for at most the total deadline; never throws.
Transcription transcrire_par_service(std::span<const std::int16_t> phrase, int frequence,
                                     std::string_view langue, const OptionsTranscription& options);

// The settings page's verdict on a result of the test phrase, in French.
std::string verdict_transcription(const Transcription& t, const OptionsTranscription& options);

}  // namespace nerio
