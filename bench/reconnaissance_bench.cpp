// Speech recognition measured on real engines: a corpus of French phrases a
// user says (commands and questions) spoken by espeak-ng, then recognised by
// the built-in engine with each Whisper model, and by a local transcription
// service when NERIA_BENCH_SERVICE gives its address. Reported per engine:
// the word error rate over the corpus and the time from the end of the
// phrase to its text (mean, 90th percentile, worst).
//   NERIA_BENCH_MODELES  folder of the models (ggml-whisper-<name>.bin); one
//                        missing there is downloaded from the hub first, as
//                        the settings page does
//   NERIA_BENCH_SERVICE  e.g. http://127.0.0.1:8080/v1
//   NERIA_BENCH_VOIX     espeak-ng's voice and words per minute (default
//                        "fr 158", the program's own; "fr+f2 140" is another)
// Run it on 2 cores as the figures in the notes were: taskset -c 0,1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "core/text.h"
#include "voice/modeles_whisper.h"
#include "voice/moteur_whisper.h"
#include "voice/phrase_detector.h"
#include "voice/service_transcription.h"
#include "voice/synthese_memoire.h"

namespace {

namespace fs = std::filesystem;
using Horloge = std::chrono::steady_clock;
using nerio::Transcription;

struct Phrase {
  std::string texte;
  std::vector<std::int16_t> audio;  // 16 kHz
};

// Words as compared: lower case, punctuation and apostrophes as blanks.
std::vector<std::string> mots(const std::string& t) {
  std::string s;
  for (char32_t cp : nerio::text::decoder(nerio::text::minuscules(t))) {
    const bool garde = nerio::text::est_lettre_ou_chiffre(cp);
    nerio::text::ajouter_utf8(s, garde ? cp : U' ');
  }
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t j = s.find(' ', i);
    const std::size_t fin = j == std::string::npos ? s.size() : j;
    if (fin > i) out.push_back(s.substr(i, fin - i));
    i = fin + 1;
  }
  return out;
}

// Word-level edit distance (substitutions, insertions, deletions).
std::size_t distance(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<std::size_t> d(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) d[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diag = d[0];
    d[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t haut = d[j];
      d[j] = std::min({d[j] + 1, d[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diag = haut;
    }
  }
  return d[b.size()];
}

std::pair<std::string, double> voix() {
  const char* v = std::getenv("NERIA_BENCH_VOIX");
  if (v == nullptr) return {"fr", 158};
  const std::string t(v);
  const auto blanc = t.find(' ');
  return {t.substr(0, blanc), blanc == std::string::npos ? 158 : std::stod(t.substr(blanc + 1))};
}

const std::vector<Phrase>& corpus() {
  static const std::vector<Phrase> c = [] {
    std::vector<Phrase> out;
    std::ifstream f(NERIA_BENCH_DATA "/phrases_fr.txt");
    for (std::string l; std::getline(f, l);) {
      l = nerio::text::sans_blancs(l);
      if (l.empty()) continue;
      auto audio = nerio::synthetiser_en_memoire(l, voix().first, voix().second);
      if (audio.empty()) {
        std::cerr << "espeak-ng could not speak « " << l << " »\n";
        continue;
      }
      out.push_back({l, std::move(audio)});
    }
    return out;
  }();
  return c;
}

// Runs the corpus once through `reconnaitre` and reports its figures.
template <class F>
void mesurer(benchmark::State& state, F reconnaitre) {
  const auto& c = corpus();
  if (c.empty()) {
    state.SkipWithError("no corpus");
    return;
  }
  std::size_t erreurs = 0, reference = 0, echecs = 0;
  std::vector<double> latences;
  for (auto _ : state) {
    for (const auto& p : c) {
      // The phrase as the detector cuts it from a recording, lead-in included.
      std::vector<std::int16_t> clip(8000, 0);
      clip.insert(clip.end(), p.audio.begin(), p.audio.end());
      clip.resize(clip.size() + 16000, 0);
      const auto debut = Horloge::now();
      const auto phrase = nerio::detecter_phrase(clip, 16000);
      Transcription t;
      if (phrase) t = reconnaitre(std::span<const std::int16_t>(clip.data() + phrase->debut, phrase->fin - phrase->debut));
      latences.push_back(std::chrono::duration<double, std::milli>(Horloge::now() - debut).count());
      const auto ref = mots(p.texte);
      const auto hyp = t.genre == Transcription::Genre::Reconnu ? mots(t.texte) : std::vector<std::string>{};
      if (t.genre != Transcription::Genre::Reconnu) ++echecs;
      erreurs += distance(ref, hyp);
      reference += ref.size();
      if (std::getenv("NERIA_BENCH_DETAILS") != nullptr)
        std::cerr << "  « " << p.texte << " » -> « " << t.texte << " »" << t.raison << "\n";
    }
  }
  std::sort(latences.begin(), latences.end());
  double somme = 0;
  for (double l : latences) somme += l;
  state.counters["wer_pct"] = 100.0 * static_cast<double>(erreurs) / static_cast<double>(reference);
  state.counters["latence_moy_ms"] = somme / static_cast<double>(latences.size());
  state.counters["latence_p90_ms"] = latences[latences.size() * 9 / 10];
  state.counters["latence_max_ms"] = latences.back();
  state.counters["echecs"] = static_cast<double>(echecs);
  state.counters["phrases"] = static_cast<double>(c.size());
}

void BM_Integree(benchmark::State& state, const std::string& nom) {
  const char* d = std::getenv("NERIA_BENCH_MODELES");
  const fs::path fichier = nerio::fichier_modele(nom, d != nullptr ? fs::path(d) : fs::path("modeles"));
  if (!nerio::moteur_whisper_disponible()) {
    state.SkipWithError("built without whisper.cpp");
    return;
  }
  if (!fs::exists(fichier)) {
    fs::create_directories(fichier.parent_path());
    const auto r = nerio::telecharger_modele(*nerio::modele_whisper(nom), fichier.parent_path());
    if (!r.reussi) {
      state.SkipWithError(r.raison.c_str());
      return;
    }
  }
  static nerio::MoteurWhisper moteur;
  const std::vector<std::int16_t> chauffe(16000, 0);
  moteur.transcrire(fichier, chauffe, "fr");  // the model's load is not a phrase's latency
  mesurer(state, [&](std::span<const std::int16_t> a) { return moteur.transcrire(fichier, a, "fr"); });
}

void BM_Service(benchmark::State& state) {
  const char* a = std::getenv("NERIA_BENCH_SERVICE");
  if (a == nullptr) {
    state.SkipWithError("NERIA_BENCH_SERVICE unset");
    return;
  }
  nerio::OptionsTranscription o;
  o.adresse = a;
  if (const char* m = std::getenv("NERIA_BENCH_SERVICE_MODELE")) o.modele = m;
  mesurer(state, [&](std::span<const std::int16_t> audio) {
    return nerio::transcrire_par_service(audio, 16000, "fr", o);
  });
}

BENCHMARK_CAPTURE(BM_Integree, tiny, std::string("tiny"))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Integree, base, std::string("base"))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Integree, small, std::string("small"))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Service)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
