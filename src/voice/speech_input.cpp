#include "voice/speech_input.h"

#include <cmath>
#include <span>

#include "core/langues.h"
#include "core/text.h"
#include "platform/environment.h"
#include "voice/audio_capture.h"
#include "voice/phrase_detector.h"
#include "voice/speech_output.h"
#include "voice/wav.h"
#include "voice/web_speech.h"

namespace nerio {

namespace {
constexpr int FREQUENCE = 16000;
// How long past the expected end of the recording a silent device may hold us.
constexpr std::chrono::milliseconds MARGE_ENREGISTREMENT{3000};
// Past this the deadline arithmetic would overflow; no memory holds such a clip anyway.
constexpr double DUREE_MAX_S = 1e9;
// How long the voice may take to fall silent before the microphone opens
// anyway; a stop takes a few milliseconds.
constexpr std::chrono::milliseconds ATTENTE_SILENCE{500};

// The voice silenced and held while the microphone is open, so the clip
// never holds Neria's own speech.
class VoixTenue {
 public:
  explicit VoixTenue(SpeechOutput* voix) : voix_(voix) {
    if (voix_ == nullptr) return;
    voix_->arreter();
    voix_->retenir(true);
    voix_->attendre_silence(ATTENTE_SILENCE);
  }
  ~VoixTenue() {
    if (voix_ != nullptr) voix_->retenir(false);
  }
  VoixTenue(const VoixTenue&) = delete;
  VoixTenue& operator=(const VoixTenue&) = delete;

 private:
  SpeechOutput* voix_;
};

}  // namespace

SpeechInput::Options SpeechInput::options_depuis_env() {
  Options o;
  if (auto cle = platform::lire_env("GOOGLE_SPEECH_API_KEY")) o.api_key = text::sans_blancs(*cle);
  if (auto url = platform::lire_env("NERIA_SPEECH_URL"); url && !text::sans_blancs(*url).empty())
    o.url = text::sans_blancs(*url);
  return o;
}

SpeechInput::SpeechInput(const Settings& settings, Options options)
    : settings_(settings), options_(std::move(options)) {}

std::string SpeechInput::ecouter(double duree) {
  return ecouter_en_detail(duree).texte;
}

SpeechInput::Ecoute SpeechInput::ecouter_en_detail(double duree) {
  const auto echec = [](const char* raison) { return Ecoute{{}, raison}; };
  fin_ = false;
  // A tap's request is spent on this call, whatever its outcome.
  struct Remise {
    std::atomic<bool>& drapeau;
    ~Remise() { drapeau = false; }
  } remise{avec_la_phrase_};
  try {
    if (!settings_.ecoute_auto()) return echec("le micro est désactivé dans les réglages (ecoute_auto)");
    if (!(duree > 0) || duree > DUREE_MAX_S) return echec("durée d'écoute invalide");  // NaN too
    const auto n = static_cast<std::size_t>(std::floor(duree * FREQUENCE));
    if (n == 0) return echec("durée d'écoute invalide");
    const auto attente =
        std::chrono::milliseconds(static_cast<long long>(std::ceil(duree * 1000))) + MARGE_ENREGISTREMENT;
    std::optional<std::vector<std::int16_t>> enregistrement;
    {
      const VoixTenue voix(voix_);
      enregistrement =
          enregistrer_micro(n, FREQUENCE, attente, &fin_, [this](std::span<const std::int16_t> lu) {
            return avec_la_phrase_.load() && phrase_terminee(lu, FREQUENCE);
          });
    }
    if (!enregistrement) return echec("aucun micro disponible, ou il n'a rien enregistré");
    if (enregistrement->empty()) return echec("la phrase a été arrêtée avant d'être enregistrée");

    const std::string wav = wav_en_memoire(*enregistrement, FREQUENCE);
    const auto clip = lire_wav(wav);
    if (!clip) return echec("enregistrement illisible");
    const auto phrase = detecter_phrase(clip->echantillons, clip->frequence);
    if (!phrase) return echec("aucune phrase entendue");

    const std::string locale = locale_pour_code(settings_.langue());
    const std::span<const std::int16_t> audio(clip->echantillons.data() + phrase->debut,
                                              phrase->fin - phrase->debut);
    const std::string mode = settings_.lire(reglage<std::string_view>("reconnaissance"));
    if (mode == "service" || mode == "integree") {
      // Whisper takes the language alone: "fr" of "fr-FR" (an unknown code gave "fr-FR").
      const std::string langue = locale.substr(0, locale.find('-'));
      Transcription t;
      if (mode == "service") {
        OptionsTranscription o = options_.service;
        o.adresse = settings_.lire(reglage<std::string_view>("reconnaissance_adresse"));
        o.modele = settings_.lire(reglage<std::string_view>("reconnaissance_modele"));
        if (options_.cle_service) o.cle = options_.cle_service();
        t = transcrire_par_service(audio, clip->frequence, langue, o);
      } else if (options_.integree) {
        t = options_.integree(audio, langue);
      } else {
        return echec("la reconnaissance intégrée n'est pas disponible dans cette version");
      }
      if (t.genre != Transcription::Genre::Reconnu)
        return {{}, (mode == "service" ? "service de transcription : " : "reconnaissance intégrée : ") + t.raison};
      return {text::minuscules(t.texte), {}};
    }
    OptionsReconnaissance o;
    o.api_key = options_.api_key;
    o.url = options_.url;
    const auto transcription = reconnaitre_phrase(audio, clip->frequence, locale, o);
    if (!transcription) return echec("la reconnaissance vocale n'a rien reconnu ou n'a pas répondu");
    return {text::minuscules(*transcription), {}};
  } catch (const std::exception& e) {
    return {{}, std::string("erreur d'écoute: ") + e.what()};
  } catch (...) {
    return echec("erreur d'écoute");
  }
}

}  // namespace nerio
