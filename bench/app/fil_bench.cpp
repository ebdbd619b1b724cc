// The feed under load: opening conversations of 1 000 and 10 000 messages,
// the longest stall of the event loop while 20 replies arrive and one streams
// in, and replies of an extreme shape (one word of megabytes, a hundred
// thousand short lines): the time until they are on screen and the longest
// stall while the window goes on laying them out.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <memory>
#include <random>
#include <thread>

#include "app/window/nerio_pro.h"
#include "banc_fenetre.h"

namespace {

using nerio::bench::Bac;

// The longest gap between two turns of the event loop while `tant_que` holds.
double pire_pause_ms(const std::function<bool()>& tant_que) {
  QElapsedTimer horloge;
  horloge.start();
  qint64 precedent = 0;
  qint64 pire = 0;
  QTimer minuterie;
  minuterie.setInterval(0);
  QObject::connect(&minuterie, &QTimer::timeout, [&] {
    const qint64 t = horloge.nsecsElapsed();
    pire = std::max(pire, t - precedent);
    precedent = t;
  });
  minuterie.start();
  while (tant_que()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return static_cast<double>(pire) / 1e6;
}

bool pendant(QElapsedTimer& t, int ms) {
  return t.elapsed() < ms;
}

void ouvrir_conversation(benchmark::State& state) {
  Bac bac;
  const auto n = static_cast<int>(state.range(0));
  nerio::historique::Conversation c{"20260101000000000001", "Longue", {}};
  for (int i = 0; i < n; ++i) {
    c.messages.push_back(
        {i % 2 ? "assistant" : "user",
         "Message numéro " + std::to_string(i) + ", avec une phrase ordinaire pour le remplir.", "10:00"});
  }
  nerio::historique::sauver_conversations(bac.chemins.conversations_file(), {c});
  nerio::NerioPro w(bac.services());
  w.resize(1250, 780);
  w.show();
  double pire = 0;
  for (auto _ : state) {
    w.ouvrir_conversation(c.id);
    QCoreApplication::processEvents();
    state.PauseTiming();
    // What the window does afterwards, between events, must not stall them.
    QElapsedTimer t;
    t.start();
    pire = std::max(pire, pire_pause_ms([&] { return pendant(t, 300); }));
    w.nouvelle_conversation(false);  // an empty feed again, off the clock
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["worst_stall_after_ms"] = pire;
}
BENCHMARK(ouvrir_conversation)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// 20 messages whose replies take 20-200 ms on their threads, the first of
// them streamed in 200 pieces over two seconds.
void plus_longue_pause_avec_un_flux(benchmark::State& state) {
  Bac bac;
  nerio::ServicesNerio s = bac.services();
  s.repondre_progressif =
      [](const std::string& t,
         const std::function<void(std::string_view)>& morceau) -> std::optional<std::string> {
    if (t == "message 0") {
      std::string tout;
      for (int i = 0; i < 200; ++i) {
        const std::string m = "mot" + std::to_string(i) + (i % 12 == 11 ? ". " : " ");
        tout += m;
        morceau(m);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      return tout;
    }
    thread_local std::mt19937 gen(std::random_device{}());
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(20, 200)(gen)));
    return "Réponse à " + t;
  };
  nerio::NerioPro w(std::move(s));
  w.resize(1250, 780);
  nerio::bench::installer(w);
  w.nouvelle_conversation(false);
  double pire_total = 0;
  for (auto _ : state) {
    w.nouvelle_conversation(false);
    QCoreApplication::processEvents();
    for (int i = 0; i < 20; ++i) {
      w.barre()->entry()->setText(QStringLiteral("message %1").arg(i));
      w.envoyer_texte();
    }
    const double pire = pire_pause_ms([&] { return w.conversations().front().messages.size() < 40; });
    state.SetIterationTime(pire / 1e3);
    pire_total = std::max(pire_total, pire);
  }
  state.counters["worst_stall_ms"] = pire_total;
}
BENCHMARK(plus_longue_pause_avec_un_flux)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// range(0): 0 one word, 1 short lines; range(1): its length in characters.
void reponse_extreme(benchmark::State& state) {
  Bac bac;
  nerio::NerioPro w(bac.services());
  w.resize(1250, 780);
  w.show();
  QString texte;
  if (state.range(0) == 0) {
    texte = QString(static_cast<qsizetype>(state.range(1)), QLatin1Char('m'));
  } else {
    for (qsizetype i = 0; texte.size() < state.range(1); ++i) texte += QStringLiteral("ligne %1\n").arg(i);
  }
  double pire_total = 0;
  for (auto _ : state) {
    w.ajouter_activite(QStringLiteral("ϟ"), QStringLiteral("Neria"), texte);
    QCoreApplication::processEvents();  // on screen
    state.PauseTiming();
    QElapsedTimer t;
    t.start();
    pire_total = std::max(pire_total, pire_pause_ms([&] { return pendant(t, 2000); }));
    w.nouvelle_conversation(false);
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["worst_stall_after_ms"] = pire_total;
}
BENCHMARK(reponse_extreme)
    ->Args({0, 20000})
    ->Args({0, 4 << 20})
    ->Args({1, 1200000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  nerio::bench::executer_bancs_fenetre(argc, argv);
}
