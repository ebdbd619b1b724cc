// The voice silenced each of the seven ways a user has, while a long reply
// is spoken as it streams in (stopped 3 s after sending, the stream still
// running) or spoken whole (stopped 1.5 s into its speech). Run under
// scripts/with-test-env: the real core, a local chat peer writing at 15
// words a second, the speech worker with espeak-ng through PortAudio into
// the test server's sink, whose monitor is recorded.
// Figures per way and mode: the time from the stop to the last loud sample
// on the sink (an upper bound: the recording's clock is read from its file
// growing, which can only lag), the sentences the engine began after the
// stop, and the bursts of sound heard after the stop's silence.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QtTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "app/window/nerio_pro.h"
#include "app/window/zone_notification.h"
#include "banc_fenetre.h"
#include "engine/startup.h"
#include "peers/chat_peer.h"
#include "testkit/env.h"
#include "testkit/noyau_branche.h"
#include "testkit/process.h"
#include "testkit/temp_dir.h"
#include "voice/audio_env.h"
#include "voice/audio_output.h"
#include "voice/espeak_engine.h"
#include "voice/speech_input.h"
#include "voice/speech_output.h"

namespace {

using Horloge = std::chrono::steady_clock;
using namespace std::chrono_literals;

// About eighty words: some thirty seconds of speech.
const std::string REPONSE =
    "Les marées viennent surtout de l'attraction de la Lune sur les océans. "
    "Le Soleil y ajoute sa part, plus faible, selon sa position dans le ciel. "
    "Quand les deux astres sont alignés, les marées de vives-eaux montent très haut. "
    "À angle droit, ils se contrarient et la mer bouge beaucoup moins. "
    "La forme des côtes et la profondeur des baies changent aussi l'amplitude. "
    "Au mont Saint-Michel, la mer peut ainsi monter de plus de dix mètres. "
    "Les ports et les pêcheurs consultent chaque jour l'annuaire des marées.";

// Notes when each sentence opens the output: one opening per text spoken.
class SortieNotee : public nerio::SortieAudio {
 public:
  struct Journal {
    std::mutex m;
    std::vector<Horloge::time_point> ouvertures;
  };
  SortieNotee(std::unique_ptr<nerio::SortieAudio> vraie, std::shared_ptr<Journal> j)
      : vraie_(std::move(vraie)), j_(std::move(j)) {}
  void ouvrir(int f) override {
    {
      std::lock_guard l(j_->m);
      j_->ouvertures.push_back(Horloge::now());
    }
    vraie_->ouvrir(f);
  }
  void ecrire(std::span<const std::int16_t> e) override { vraie_->ecrire(e); }
  void terminer() override { vraie_->terminer(); }
  void interrompre() noexcept override { vraie_->interrompre(); }

 private:
  std::unique_ptr<nerio::SortieAudio> vraie_;
  std::shared_ptr<Journal> j_;
};

struct Banc {
  nerio::peers::ChatPeer peer;
  nerio::test::TempDir dir;
  nerio::test::SansActions actions;
  nerio::AppPaths chemins;
  nerio::Noyau* noyau = nullptr;
  std::shared_ptr<SortieNotee::Journal> journal = std::make_shared<SortieNotee::Journal>();
  nerio::SpeechOutput* voix = nullptr;
  nerio::SpeechInput* micro = nullptr;
  // When the window last asked the voice to stop.
  std::mutex m_arret;
  std::optional<Horloge::time_point> arret_demande;

  Banc() {
    chemins.source_dir = dir / "src";
    chemins.app_home = dir.path();
    chemins.data_dir = dir / "data";
    chemins.private_dir = dir / "private";
    std::filesystem::create_directories(chemins.private_dir);
    std::ofstream(chemins.private_dir / "google_token.json") << "{}";  // no welcome dialog over the keys
    nerio::test::VariableEnv cle("MIMO_API_KEY", "sk-banc");
    nerio::test::VariableEnv base("MIMO_API_BASE", peer.base());
    noyau = new nerio::Noyau(nerio::Noyau::Options{chemins, &actions});  // detached threads may use it
    voix = new nerio::SpeechOutput(noyau->settings, [j = journal] {
      return std::make_unique<nerio::EspeakEngine>(
          std::make_unique<SortieNotee>(nerio::sortie_portaudio(), j));
    });
    micro = new nerio::SpeechInput(noyau->settings, {});
    micro->taire_pendant_l_ecoute(voix);
  }

  nerio::ServicesNerio services() {
    nerio::ServicesNerio s;
    s.settings = &noyau->settings;
    s.chemins = chemins;
    s.parler = [v = voix](const std::string& t) { v->parler(t); };
    s.nouveau_tour = [v = voix] { return v->nouveau_tour(); };
    s.parler_dans_tour = [v = voix](const std::string& t, std::uint64_t tour) { v->parler(t, tour); };
    s.arreter_voix = [this] {
      {
        std::lock_guard l(m_arret);
        arret_demande = Horloge::now();
      }
      voix->arreter();
    };
    s.ecouter_en_detail = [m = micro](int d) { return m->ecouter_en_detail(d); };
    s.finir_ecoute = [m = micro] { m->finir_phrase(); };
    s.finir_avec_la_phrase = [m = micro] { m->finir_avec_la_phrase(); };
    nerio::test::brancher_reponses(s, *noyau);
    return s;
  }
};

void envoyer(nerio::NerioPro& w, const QString& texte) {
  auto* entry = w.findChild<QLineEdit*>(QStringLiteral("entry"));
  entry->setText(texte);
  QTest::keyClick(entry, Qt::Key_Return);
}

struct Facon {
  const char* nom;
  void (*arreter)(nerio::NerioPro&);
};

const Facon FACONS[] = {
    {"echap",
     [](nerio::NerioPro& w) {
       QTest::keyClick(w.findChild<QLineEdit*>(QStringLiteral("entry")), Qt::Key_Escape);
     }},
    {"bouton",
     [](nerio::NerioPro& w) {
       QTest::mouseClick(w.findChild<QAbstractButton*>(QStringLiteral("arret_voix")), Qt::LeftButton);
     }},
    // What the global key's callback does once posted (its trip through the
    // X server is measured by mains_libres_bench): a tap that opens the
    // microphone.
    {"touche",
     [](nerio::NerioPro& w) {
       w.micro_appuye();
       w.micro_relache();
     }},
    {"zone",
     [](nerio::NerioPro& w) {
       w.zone()->menu()->findChild<QAction*>(QStringLiteral("action_arreter_voix"))->trigger();
     }},
    {"stop", [](nerio::NerioPro& w) { envoyer(w, QStringLiteral("stop")); }},
    {"silence", [](nerio::NerioPro& w) { envoyer(w, QStringLiteral("silence")); }},
    {"tais-toi", [](nerio::NerioPro& w) { envoyer(w, QStringLiteral("tais-toi")); }},
};

template <class Condition>
bool attendre(Condition c, std::chrono::milliseconds max) {
  const auto fin = Horloge::now() + max;
  while (!c()) {
    if (Horloge::now() >= fin) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
  }
  return true;
}

struct Mesure {
  double silence_ms = 0;  // stop to the last loud sample on the sink
  int phrases_apres = 0;  // sentences the engine began after the window stopped the voice
  int salves_apres = 0;   // bursts of sound on the sink after that silence
  double latence_ms = 0;  // first sentence opened to its first sound on the sink: the clock's check
};

std::optional<Mesure> un_arret(Banc& b, nerio::NerioPro& w, const Facon& facon, bool progressive,
                               std::string& erreur) {
  b.noyau->settings.modifier_config("reponse_progressive", progressive);
  b.voix->arreter();
  b.voix->attendre_fin(5s);
  attendre([&] { return !w.micro_en_cours(); }, 15s);
  {
    std::lock_guard l(b.journal->m);
    b.journal->ouvertures.clear();
  }
  const std::string d = b.dir.path().string();
  nerio::test::EcouteHautParleur enregistreur;
  if (!attendre([&] { return enregistreur.taille() >= 1600; }, 5s)) {
    erreur = "parec did not start";
    return std::nullopt;
  }
  b.peer.ajouter(nerio::peers::Comportement::flux_au_rythme(REPONSE, 15).apres(300ms));
  w.nouvelle_conversation(false);
  const auto envoi = Horloge::now();
  envoyer(w, QStringLiteral("zzz qqq"));  // no rule or table answer: the AI service
  const auto parle = [&] {
    std::lock_guard l(b.journal->m);
    return !b.journal->ouvertures.empty();
  };
  if (!attendre([&] { return parle(); }, 15s)) {
    erreur = "no speech";
    return std::nullopt;
  }
  const auto moment = progressive ? envoi + 3s : Horloge::now() + 1500ms;
  attendre([&] { return Horloge::now() >= moment; }, 20s);
  if (progressive && w.conversations().front().messages.size() >= 2) {
    erreur = "the stream ended before the stop: " + w.conversations().front().messages.back().texte;
    return std::nullopt;
  }
  {
    std::lock_guard l(b.m_arret);
    b.arret_demande.reset();
  }
  const auto arret = Horloge::now();
  facon.arreter(w);
  // The microphone a tap opened hears 5 s of quiet (the phrase then cannot
  // start and the recording ends).
  std::thread micro;
  if (std::string_view(facon.nom) == "touche") {
    micro = std::thread([d] {
      if (nerio::test::attendre_enregistreur(d, 2, 5s))
        nerio::test::ecrire_dans_le_micro(std::vector<std::int16_t>(5 * 16000, 0), 5s);
    });
  }
  // The whole reply still comes; then a quiet second or two on the sink.
  attendre([&] { return w.conversations().front().messages.size() >= 2; }, 20s);
  const auto fin = std::max(Horloge::now(), arret + 2s) + 500ms;
  attendre([&] { return Horloge::now() >= fin; }, 10s);
  enregistreur.arreter();
  if (micro.joinable()) micro.join();

  Mesure r;
  Horloge::time_point premiere_ouverture;
  Horloge::time_point arret_voix = arret;
  {
    std::lock_guard l(b.m_arret);
    if (!b.arret_demande) {
      erreur = "the window never asked the voice to stop";
      return std::nullopt;
    }
    arret_voix = *b.arret_demande;
  }
  {
    std::lock_guard l(b.journal->m);
    premiere_ouverture = b.journal->ouvertures.front();
    // A sentence may open between the user's action and the window's stop
    // (a message is typed first): only those opened after the stop count.
    for (const auto& t : b.journal->ouvertures)
      if (t > arret_voix) ++r.phrases_apres;
  }
  const auto audio = enregistreur.audio();
  const auto debut_enregistrement = *enregistreur.debut();
  const auto indice = [&](Horloge::time_point t) {
    const double s = std::chrono::duration<double>(t - debut_enregistrement).count();
    return s <= 0 ? std::size_t{0} : static_cast<std::size_t>(s * 16000);
  };
  constexpr int FORT = 1000;
  const std::size_t i_arret = indice(arret);
  if (i_arret >= audio.size()) {
    erreur = "the recording ended before the stop";
    return std::nullopt;
  }
  // The first quiet stretch of 200 ms after the stop is where the voice ended.
  std::size_t dernier_fort = i_arret;
  std::size_t i = i_arret;
  for (; i < audio.size(); ++i) {
    if (std::abs(static_cast<int>(audio[i])) > FORT) dernier_fort = i;
    if (i - dernier_fort > 3200) break;
  }
  bool entendu_avant = false;
  for (std::size_t k = i_arret > 16000 ? i_arret - 16000 : 0; k < i_arret; ++k)
    entendu_avant = entendu_avant || std::abs(static_cast<int>(audio[k])) > FORT;
  if (!entendu_avant) {
    erreur = "nothing heard in the second before the stop";
    return std::nullopt;
  }
  r.silence_ms = static_cast<double>(dernier_fort - i_arret) / 16.0;
  for (std::size_t k = indice(premiere_ouverture); k < audio.size(); ++k) {
    if (std::abs(static_cast<int>(audio[k])) > FORT) {
      r.latence_ms = static_cast<double>(k - indice(premiere_ouverture)) / 16.0;
      break;
    }
  }
  // Anything loud after that silence is speech that should not have come.
  bool dans_salve = false;
  std::size_t calme = 0;
  for (; i < audio.size(); ++i) {
    const bool fort = std::abs(static_cast<int>(audio[i])) > FORT;
    if (fort && !dans_salve) {
      ++r.salves_apres;
      dans_salve = true;
    }
    calme = fort ? 0 : calme + 1;
    if (calme > 3200) dans_salve = false;
  }
  return r;
}

void arreter_la_voix(benchmark::State& state) {
  const Facon& facon = FACONS[state.range(0)];
  const bool progressive = state.range(1) != 0;
  if (!nerio::test::serveur_audio_de_test()) {
    state.SkipWithError("needs scripts/with-test-env");
    return;
  }
  static nerio::test::VerrouAudio verrou;  // held to the end: the children started below inherit it
  static Banc* b = new Banc;               // one window and worker for all rows, never destroyed
  static nerio::NerioPro* w = [] {
    auto* f = new nerio::NerioPro(b->services());
    f->show();
    f->activateWindow();
    (void)QTest::qWaitForWindowActive(f);
    // The sink's monitor delivers only while something plays: silence, from
    // now to the end, keeps the recording's clock running.
    static auto* silence = new nerio::test::Processus(std::vector<std::string>{
        "pacat", "--playback", "--raw", "--format=s16le", "--rate=16000", "--channels=1", "/dev/zero"});
    (void)silence;
    // The worker and its engine started off the clock.
    b->voix->parler("Bonjour.");
    b->voix->attendre_fin(30s);
    return f;
  }();
  double pire = 0;
  double latence = 0;
  int phrases = 0;
  int salves = 0;
  for (auto _ : state) {
    std::string erreur;
    const auto m = un_arret(*b, *w, facon, progressive, erreur);
    if (!m) {
      state.SkipWithError(erreur.c_str());
      break;
    }
    state.SetIterationTime(m->silence_ms / 1e3);
    pire = std::max(pire, m->silence_ms);
    latence = std::max(latence, m->latence_ms);
    phrases += m->phrases_apres;
    salves += m->salves_apres;
  }
  state.SetLabel(std::string(facon.nom) + (progressive ? " progressive" : " entière"));
  state.counters["pire_ms"] = pire;
  state.counters["phrases_apres"] = phrases;
  state.counters["salves_apres"] = salves;
  state.counters["latence_sortie_ms"] = latence;
}

void lignes(benchmark::internal::Benchmark* b) {
  for (int f = 0; f < static_cast<int>(std::size(FACONS)); ++f)
    for (int p : {1, 0}) b->Args({f, p});
}

BENCHMARK(arreter_la_voix)->Apply(lignes)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  nerio::bench::executer_bancs_fenetre(argc, argv);
}
