#include "voice/espeak_engine.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>

#include "voice/speech_output.h"

namespace nerio {

namespace {

std::mutex& verrou_espeak() {
  static auto* m = new std::mutex;  // outlives main: the speech worker is detached
  return *m;
}

int g_frequence = 0;  // espeak's sample rate once initialised; guarded by verrou_espeak

struct Synthese {
  SortieAudio* sortie = nullptr;
  std::function<bool()> coupe;
  std::exception_ptr erreur;
  bool interrompue = false;
};

// Samples are handed to the output in pieces this long (at 22,050 Hz: 10 ms),
// and a stop is looked for between them: a blocking write of a whole
// synthesis buffer would hold a stop back for as long as it plays.
constexpr std::size_t MORCEAU = 220;

// The text being synthesised; set by dire under verrou_espeak.
Synthese* g_synthese = nullptr;

// Runs on the thread that called espeak_Synth (synchronous mode).
int recevoir_echantillons(short* wav, int n, espeak_EVENT* /*evenements*/) {
  Synthese* s = g_synthese;
  if (s == nullptr || s->erreur) return 1;
  if (wav == nullptr || n <= 0) return 0;
  try {
    const std::span<const std::int16_t> tout(reinterpret_cast<const std::int16_t*>(wav),
                                             static_cast<std::size_t>(n));
    for (std::size_t debut = 0; debut < tout.size(); debut += MORCEAU) {
      if (s->coupe()) {
        s->interrompue = true;
        return 1;  // stops the synthesis of this text
      }
      s->sortie->ecrire(tout.subspan(debut, std::min(MORCEAU, tout.size() - debut)));
    }
    return 0;
  } catch (...) {
    s->erreur = std::current_exception();
    return 1;  // stops the synthesis of this text
  }
}

std::runtime_error erreur_espeak(const char* etape, espeak_ERROR err) {
  return std::runtime_error(std::string("espeak-ng: ") + etape + " (" +
                            std::to_string(static_cast<int>(err)) + ")");
}

}  // namespace

EspeakEngine::EspeakEngine(std::unique_ptr<SortieAudio> sortie) : sortie_(std::move(sortie)) {
  if (!sortie_) throw std::runtime_error("espeak-ng: aucune sortie audio");
  std::lock_guard lock(verrou_espeak());
  if (g_frequence <= 0) {
    // DONT_EXIT: without its data espeak-ng would end the whole process.
    const int f = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 100, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (f <= 0) throw std::runtime_error("espeak-ng: initialisation impossible");
    espeak_SetSynthCallback(recevoir_echantillons);
    g_frequence = f;
  }
  frequence_ = g_frequence;
}

EspeakEngine::~EspeakEngine() {
  // espeak-ng stays initialised: another engine may come later in this process.
  sortie_->interrompre();
}

std::vector<VoixInstallee> EspeakEngine::voix() {
  std::lock_guard lock(verrou_espeak());
  struct Rang {
    int priorite;    // espeak's own: lower is preferred
    bool regionale;  // roa/fr-BE after roa/fr
  };
  std::vector<std::pair<Rang, VoixInstallee>> liste;
  const espeak_VOICE** voix = espeak_ListVoices(nullptr);
  for (std::size_t i = 0; voix != nullptr && voix[i] != nullptr; ++i) {
    const espeak_VOICE* v = voix[i];
    VoixInstallee vi;
    vi.nom = v->name != nullptr ? v->name : "";
    vi.identifiant = v->identifier != nullptr ? v->identifier : "";
    Rang rang{255, vi.identifiant.find('-', vi.identifiant.rfind('/') + 1) != std::string::npos};
    // Packed as (priority byte, name, NUL)..., closed by a NUL priority.
    for (const char* p = v->languages; p != nullptr && *p != '\0';) {
      rang.priorite = std::min(rang.priorite, static_cast<int>(static_cast<unsigned char>(*p)));
      const char* nom = p + 1;
      const std::size_t n = std::strlen(nom);
      if (n > 0) vi.langues.emplace_back(nom, n);
      p = nom + n + 1;
    }
    liste.emplace_back(rang, std::move(vi));
  }
  // espeak lists its voices by language name, so a word such as "english" or
  // "french" would first meet "Chinese (Mandarin, latin as English)" or
  // "French (Belgium)". List the voices espeak itself prefers first, and a
  // language's main voice before its regional variants.
  std::stable_sort(liste.begin(), liste.end(), [](const auto& a, const auto& b) {
    if (a.first.priorite != b.first.priorite) return a.first.priorite < b.first.priorite;
    return !a.first.regionale && b.first.regionale;
  });
  std::vector<VoixInstallee> out;
  out.reserve(liste.size());
  for (auto& [rang, vi] : liste) out.push_back(std::move(vi));
  return out;
}

void EspeakEngine::choisir_voix(const std::string& identifiant) {
  std::lock_guard lock(verrou_espeak());
  const espeak_ERROR err = espeak_SetVoiceByName(identifiant.c_str());
  if (err != EE_OK) throw erreur_espeak("voix introuvable", err);
}

void EspeakEngine::regler_vitesse(double mots_par_minute) {
  const double v = std::isfinite(mots_par_minute) ? mots_par_minute : espeakRATE_NORMAL;
  const int valeur =
      static_cast<int>(std::lround(std::clamp(v, double{espeakRATE_MINIMUM}, double{espeakRATE_MAXIMUM})));
  std::lock_guard lock(verrou_espeak());
  const espeak_ERROR err = espeak_SetParameter(espeakRATE, valeur, 0);
  if (err != EE_OK) throw erreur_espeak("vitesse refusée", err);
}

void EspeakEngine::regler_volume(double fraction) {
  const double f = std::isfinite(fraction) ? fraction : 1.0;
  const int valeur = static_cast<int>(std::lround(std::clamp(f, 0.0, 1.0) * 100.0));
  std::lock_guard lock(verrou_espeak());
  const espeak_ERROR err = espeak_SetParameter(espeakVOLUME, valeur, 0);
  if (err != EE_OK) throw erreur_espeak("volume refusé", err);
}

void EspeakEngine::dire(std::string_view texte) {
  std::lock_guard lock(verrou_espeak());
  sortie_->ouvrir(frequence_);
  Synthese s{sortie_.get(), [this] { return coupe(); }, nullptr};
  const std::string t(texte);
  g_synthese = &s;
  const espeak_ERROR err =
      espeak_Synth(t.c_str(), t.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
  g_synthese = nullptr;
  if (s.erreur) {
    sortie_->interrompre();
    std::rethrow_exception(s.erreur);
  }
  if (s.interrompue || coupe()) {
    // What the output still holds is dropped, not played out.
    sortie_->interrompre();
    return;
  }
  if (err != EE_OK) {
    sortie_->interrompre();
    throw erreur_espeak("synthèse refusée", err);
  }
  sortie_->terminer();
}

void EspeakEngine::arreter() {
  std::lock_guard lock(verrou_espeak());
  espeak_Cancel();
  sortie_->interrompre();
}

FabriqueMoteur fabrique_moteur_par_defaut() {
  return [] { return std::make_unique<EspeakEngine>(sortie_portaudio()); };
}

}  // namespace nerio
