// Streamed replies against whole ones, side by side in one run: a chat peer
// that starts after 300 ms and writes six sentences at 30 words a second.
// Figures: from sending the message to the first sample of speech handed to
// the audio output, with reponse_progressive on and off; how long after the
// end of the first sentence arrived that sample came (on); and the longest
// stall of the event loop while the stream is shown, beside the longest one
// while a whole reply is awaited (what the machine itself costs).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "app/window/nerio_pro.h"
#include "banc_fenetre.h"
#include "core/console.h"
#include "engine/startup.h"
#include "engine/system_actions.h"
#include "peers/chat_peer.h"
#include "testkit/env.h"
#include "testkit/temp_dir.h"
#include "voice/espeak_engine.h"
#include "voice/speech_output.h"

namespace {

using Horloge = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string REPONSE =
    "La photosynthèse transforme la lumière en énergie chimique. "
    "Les plantes captent le dioxyde de carbone de l'air par leurs feuilles. "
    "Dans les chloroplastes, la chlorophylle absorbe surtout le rouge et le bleu du soleil. "
    "L'eau puisée par les racines est coupée en oxygène et en hydrogène. "
    "Le sucre ainsi fabriqué nourrit la plante et toute la chaîne alimentaire. "
    "L'oxygène rejeté est celui que nous respirons chaque jour.";

// Stamps the first samples handed to the output after `armer`.
class SortieChronometree : public nerio::SortieAudio {
 public:
  struct Top {
    std::mutex m;
    std::condition_variable cv;
    std::optional<Horloge::time_point> quand;
  };
  explicit SortieChronometree(std::shared_ptr<Top> top) : top_(std::move(top)) {}
  void ouvrir(int) override {}
  void ecrire(std::span<const std::int16_t> e) override {
    if (e.empty()) return;
    std::lock_guard l(top_->m);
    if (!top_->quand) {
      top_->quand = Horloge::now();
      top_->cv.notify_all();
    }
  }
  void terminer() override {}
  void interrompre() noexcept override {}

 private:
  std::shared_ptr<Top> top_;
};

class SansActions : public nerio::ActionsSysteme {
 public:
  nerio::platform::Ouverture ouvrir_url(const std::string&) override { return {true, {}}; }
  void fermer_navigateur() override {}
};

struct Banc {
  nerio::peers::ChatPeer peer;
  nerio::test::TempDir dir;
  SansActions actions;
  nerio::AppPaths chemins;
  nerio::Noyau* noyau = nullptr;
  std::shared_ptr<SortieChronometree::Top> top = std::make_shared<SortieChronometree::Top>();
  nerio::SpeechOutput* voix = nullptr;
  // When the text first held the end of the first sentence.
  std::mutex m;
  std::optional<Horloge::time_point> fin_premiere_phrase;

  Banc() {
    chemins.source_dir = dir / "src";
    chemins.app_home = dir.path();
    chemins.data_dir = dir / "data";
    chemins.private_dir = dir / "private";
    nerio::test::VariableEnv cle("MIMO_API_KEY", "sk-banc");
    nerio::test::VariableEnv base("MIMO_API_BASE", peer.base());
    noyau = new nerio::Noyau(nerio::Noyau::Options{chemins, &actions});  // detached threads may use it
    voix = new nerio::SpeechOutput(noyau->settings, [t = top] {
      return std::make_unique<nerio::EspeakEngine>(std::make_unique<SortieChronometree>(t));
    });
  }

  nerio::ServicesNerio services() {
    nerio::ServicesNerio s;
    s.settings = &noyau->settings;
    s.chemins = chemins;
    s.parler = [v = voix](const std::string& t) { v->parler(t); };
    s.repondre = [m = &noyau->moteur](const std::string& t) -> std::optional<std::string> {
      return m->repondre(t);
    };
    s.repondre_progressif = [this](const std::string& t, const std::function<void(std::string_view)>& e) {
      std::string recu;
      return std::optional<std::string>(noyau->moteur.repondre(t, [&](std::string_view morceau) {
        recu += morceau;
        {
          std::lock_guard l(m);
          if (!fin_premiere_phrase && recu.find(". ") != std::string::npos)
            fin_premiere_phrase = Horloge::now();
        }
        e(morceau);
      }));
    };
    return s;
  }
};

struct Mesure {
  double premier_son_ms = 0;
  double apres_fin_phrase_ms = 0;
  double pire_pause_ms = 0;
};

// One message; returns once its reply is stored.
std::optional<Mesure> un_message(Banc& b, nerio::NerioPro& w) {
  b.voix->attendre_fin(30s);
  {
    std::lock_guard l(b.top->m);
    b.top->quand.reset();
  }
  {
    std::lock_guard l(b.m);
    b.fin_premiere_phrase.reset();
  }
  b.peer.ajouter(nerio::peers::Comportement::flux_au_rythme(REPONSE, 30).apres(300ms));
  w.nouvelle_conversation(false);
  QElapsedTimer horloge;
  qint64 precedent = 0;
  qint64 pire = 0;
  bool flux_visible = false;
  QTimer sonde;
  sonde.setInterval(0);
  // A gap counts while the reply is being shown (on) or awaited (off, the
  // baseline of an idle window on this machine), not the one that stores
  // the whole reply, which both modes do alike.
  const bool progressive = b.noyau->settings.reponse_progressive();
  QObject::connect(&sonde, &QTimer::timeout, [&] {
    const qint64 t = horloge.nsecsElapsed();
    const bool fini = w.conversations().front().messages.size() >= 2;
    if (flux_visible && !fini) pire = std::max(pire, t - precedent);
    precedent = t;
    flux_visible =
        !progressive || (!w.activites().empty() && w.activites().back().titre == QStringLiteral("Neria"));
  });
  w.barre()->entry()->setText(QStringLiteral("zzz qqq"));
  const auto debut = Horloge::now();
  horloge.start();
  sonde.start();
  w.envoyer_texte();
  while (w.conversations().front().messages.size() < 2 && Horloge::now() - debut < 30s)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  sonde.stop();
  std::unique_lock l(b.top->m);
  if (!b.top->cv.wait_for(l, 10s, [&] { return b.top->quand.has_value(); })) return std::nullopt;
  Mesure r;
  r.premier_son_ms = std::chrono::duration<double, std::milli>(*b.top->quand - debut).count();
  std::lock_guard lf(b.m);
  if (b.fin_premiere_phrase)
    r.apres_fin_phrase_ms =
        std::chrono::duration<double, std::milli>(*b.top->quand - *b.fin_premiere_phrase).count();
  r.pire_pause_ms = static_cast<double>(pire) / 1e6;
  return r;
}

void premiere_parole_progressive_contre_entiere(benchmark::State& state) {
  Banc b;
  nerio::NerioPro w(b.services());
  nerio::bench::installer(w);
  b.voix->parler("Bonjour.");  // the worker and its engine, started off the clock
  b.voix->attendre_fin(30s);
  double on = 0, off = 0, apres = 0, pause = 0, pause_sans = 0;
  int n = 0;
  for (auto _ : state) {
    b.noyau->settings.modifier_config("reponse_progressive", true);
    const auto avec = un_message(b, w);
    b.noyau->settings.modifier_config("reponse_progressive", false);
    const auto sans = un_message(b, w);
    if (!avec || !sans) {
      state.SkipWithError("no speech came out");
      break;
    }
    state.SetIterationTime(avec->premier_son_ms / 1e3);
    on += avec->premier_son_ms;
    off += sans->premier_son_ms;
    apres = std::max(apres, avec->apres_fin_phrase_ms);
    pause = std::max(pause, avec->pire_pause_ms);
    pause_sans = std::max(pause_sans, sans->pire_pause_ms);
    ++n;
  }
  if (n == 0) return;
  state.counters["on_first_speech_ms"] = on / n;
  state.counters["off_first_speech_ms"] = off / n;
  state.counters["on_over_off"] = on / off;
  state.counters["on_after_first_sentence_ms_max"] = apres;
  state.counters["stall_while_streaming_ms_max"] = pause;
  state.counters["stall_while_waiting_off_ms_max"] = pause_sans;
}
BENCHMARK(premiere_parole_progressive_contre_entiere)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  nerio::bench::executer_bancs_fenetre(argc, argv);
}
