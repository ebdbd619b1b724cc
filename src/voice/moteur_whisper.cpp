#include "voice/moteur_whisper.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "core/text.h"
#include "platform/processeurs.h"
#include "voice/modeles_whisper.h"

#ifdef NERIA_AVEC_WHISPER
#include <whisper.h>
#endif

namespace nerio {

namespace {
using Genre = Transcription::Genre;

Transcription echec(std::string raison) {
  Transcription t;
  t.genre = Genre::Injoignable;
  t.raison = std::move(raison);
  return t;
}
}  // namespace

#ifdef NERIA_AVEC_WHISPER

namespace {
// The engine's own progress lines would fill standard error at every phrase.
void taire(ggml_log_level, const char*, void*) {}
}  // namespace

struct MoteurWhisper::Impl {
  std::filesystem::path fichier;
  whisper_context* ctx = nullptr;
  ~Impl() {
    if (ctx != nullptr) whisper_free(ctx);
  }
};

bool moteur_whisper_disponible() {
  return true;
}

MoteurWhisper::MoteurWhisper() : impl_(std::make_unique<Impl>()) {
  whisper_log_set(taire, nullptr);
}

MoteurWhisper::~MoteurWhisper() = default;

Transcription MoteurWhisper::transcrire(const std::filesystem::path& modele, std::span<const std::int16_t> phrase,
                                        std::string_view langue) {
  std::lock_guard lock(mutex_);
  const auto debut = std::chrono::steady_clock::now();
  if (impl_->ctx == nullptr || impl_->fichier != modele) {
    if (impl_->ctx != nullptr) whisper_free(impl_->ctx);
    impl_->ctx = nullptr;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(modele, ec))
      return echec("modèle absent (" + modele.string() + ")");
    whisper_context_params p = whisper_context_default_params();
    p.use_gpu = false;
    impl_->ctx = whisper_init_from_file_with_params(modele.string().c_str(), p);
    if (impl_->ctx == nullptr) return echec("modèle illisible (" + modele.string() + ")");
    impl_->fichier = modele;
  }
  std::vector<float> audio(phrase.size());
  std::transform(phrase.begin(), phrase.end(), audio.begin(),
                 [](std::int16_t e) { return static_cast<float>(e) / 32768.0F; });
  // Whisper reads 30-second windows; a phrase shorter than one second is
  // padded with silence, which it handles better than a clipped start.
  if (audio.size() < 16000) audio.resize(16000, 0.0F);
  // A beam of five, as Whisper itself transcribes: on a short command the
  // greedy choice often takes a wrong first word and the language with it.
  whisper_full_params f = whisper_full_default_params(WHISPER_SAMPLING_BEAM_SEARCH);
  f.beam_search.beam_size = 5;
  const std::string code(langue.empty() ? std::string_view("fr") : langue);
  f.language = code.c_str();
  // Past four threads a phrase is hardly faster; more threads than cores spin.
  f.n_threads = std::clamp(platform::processeurs_disponibles(), 1, 4);
  f.no_timestamps = true;
  f.single_segment = true;
  f.print_progress = false;
  f.print_realtime = false;
  f.print_special = false;
  f.print_timestamps = false;
  f.suppress_blank = true;
  f.no_context = true;
  // A phrase of a few seconds is a few dozen tokens: past that the model is
  // repeating itself, which on a slow machine lasts a minute.
  f.max_tokens = 64;
  if (whisper_full(impl_->ctx, f, audio.data(), static_cast<int>(audio.size())) != 0)
    return echec("le moteur n'a pas pu transcrire la phrase");
  std::string texte;
  const int n = whisper_full_n_segments(impl_->ctx);
  for (int i = 0; i < n; ++i) texte += whisper_full_get_segment_text(impl_->ctx, i);
  Transcription t;
  t.duree = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - debut);
  t.texte = text::sans_blancs(texte);
  if (t.texte.empty()) {
    t.genre = Genre::Rien;
    t.raison = "rien reconnu";
  } else {
    t.genre = Genre::Reconnu;
  }
  return t;
}

#else

struct MoteurWhisper::Impl {};

bool moteur_whisper_disponible() {
  return false;
}

MoteurWhisper::MoteurWhisper() : impl_(std::make_unique<Impl>()) {}
MoteurWhisper::~MoteurWhisper() = default;

Transcription MoteurWhisper::transcrire(const std::filesystem::path& /*modele*/,
                                        std::span<const std::int16_t> /*phrase*/, std::string_view /*langue*/) {
  return echec("cette version de Neria a été construite sans le moteur intégré");
}

#endif

std::function<Transcription(std::span<const std::int16_t>, std::string_view)> reconnaissance_integree(
    const Settings& settings, std::filesystem::path dossier) {
  // Never destroyed: a detached listening thread may still be using it at exit.
  static auto* moteur = new MoteurWhisper;
  return [&settings, dossier = std::move(dossier)](std::span<const std::int16_t> phrase, std::string_view langue) {
    const std::string choisi = settings.lire(reglage<std::string_view>("reconnaissance_modele"));
    Transcription t = moteur->transcrire(fichier_modele(choisi, dossier), phrase, langue);
    if (t.genre != Transcription::Genre::Reconnu && modele_whisper(choisi) &&
        t.raison.rfind("modèle absent", 0) == 0)
      t.raison = "modèle « " + std::string(modele_whisper(choisi)->nom) +
                 " » pas encore téléchargé (réglages, 🎙️ VOIX)";
    return t;
  };
}

}  // namespace nerio
