// The window at work: adding to a full feed, opening a long conversation, and
// the longest stall of the event loop while replies and a capture run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <thread>

#include "app/window/nerio_pro.h"
#include "banc_fenetre.h"
#include "core/console.h"
#include "testkit/temp_dir.h"

namespace {

using nerio::bench::Bac;

// The longest gap between two turns of the event loop since start().
struct Sonde {
  QElapsedTimer horloge;
  qint64 precedent = 0;
  qint64 pire = 0;
  QTimer minuterie;
  Sonde() {
    minuterie.setInterval(0);
    QObject::connect(&minuterie, &QTimer::timeout, [this] {
      const qint64 t = horloge.nsecsElapsed();
      pire = std::max(pire, t - precedent);
      precedent = t;
    });
  }
  void start() {
    horloge.start();
    minuterie.start();
  }
  void repartir() {  // forget what came before
    precedent = horloge.nsecsElapsed();
    pire = 0;
  }
};

void ajouter_activite_feed_plein(benchmark::State& state) {
  Bac bac;
  nerio::NerioPro w(bac.services());
  w.show();
  for (int i = 0; i < 50; ++i) {
    w.ajouter_activite(
        i % 3 ? QStringLiteral("ϟ") : QStringLiteral("🎤"),
        i % 3 == 0 ? QStringLiteral("Micro") : (i % 3 == 1 ? QStringLiteral("Toi") : QStringLiteral("Neria")),
        QStringLiteral("Une réponse de longueur ordinaire, qui tient sur une ou deux lignes du fil. ")
            .repeated(1 + i % 3));
  }
  int i = 0;
  for (auto _ : state) {
    w.ajouter_activite(QStringLiteral("ϟ"), ++i % 2 ? QStringLiteral("Neria") : QStringLiteral("Carte"),
                       QStringLiteral("Encore une entrée du fil, assez longue pour être coupée en lignes."));
    QCoreApplication::processEvents();  // the relayout and paint it causes
  }
}
BENCHMARK(ajouter_activite_feed_plein)->Unit(benchmark::kMillisecond);

void ouvrir_conversation_de_1000_messages(benchmark::State& state) {
  Bac bac;
  nerio::historique::Conversation c{"20260101000000000001", "Longue", {}};
  for (int i = 0; i < 1000; ++i) {
    c.messages.push_back(
        {i % 2 ? "assistant" : "user",
         "Message numéro " + std::to_string(i) + ", avec une phrase ordinaire pour le remplir.", "10:00"});
  }
  nerio::historique::sauver_conversations(bac.chemins.conversations_file(), {c});
  nerio::NerioPro w(bac.services());
  w.show();
  for (auto _ : state) {
    w.ouvrir_conversation(c.id);
    QCoreApplication::processEvents();
    state.PauseTiming();
    w.nouvelle_conversation(false);  // an empty feed again, off the clock
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(ouvrir_conversation_de_1000_messages)->Unit(benchmark::kMillisecond);

void sauver_conversations_apres_un_message(benchmark::State& state) {
  Bac bac;
  nerio::NerioPro w(bac.services());
  w.nouvelle_conversation(false);
  for (auto _ : state) w._memoriser_message("user", "Un message ordinaire de quelques mots.");
}
BENCHMARK(sauver_conversations_apres_un_message)->Unit(benchmark::kMillisecond);

// Every iteration: 20 messages whose replies take 20-200 ms on their
// threads, and one capture of 300 ms; the figure is the longest gap between
// two turns of the event loop until all of them are shown.
void plus_longue_pause_de_la_boucle(benchmark::State& state) {
  Bac bac;
  nerio::ServicesNerio s = bac.services();
  s.repondre = [](const std::string& t) -> std::optional<std::string> {
    thread_local std::mt19937 gen(std::random_device{}());
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(20, 200)(gen)));
    return "Réponse à " + t;
  };
  s.ecouter = [](int) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return std::string("bonjour");
  };
  nerio::NerioPro w(std::move(s));
  nerio::bench::installer(w);
  w.nouvelle_conversation(false);
  double pire_total = 0;
  for (auto _ : state) {
    const std::size_t attendu =
        1 + 20 * 2 + 1;              // the capture's card, the messages and replies, the phrase's reply
    w.nouvelle_conversation(false);  // an empty feed for each round
    Sonde sonde;
    sonde.start();
    w.demarrer_ecoute_vocale();
    for (int i = 0; i < 20; ++i) {
      w.barre()->entry()->setText(QStringLiteral("message %1").arg(i));
      w.envoyer_texte();
    }
    sonde.repartir();  // the sends themselves are the user's own clicks
    while (w.activites().size() < attendu || w.micro_en_cours())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    sonde.minuterie.stop();
    state.SetIterationTime(static_cast<double>(sonde.pire) / 1e9);
    pire_total = std::max(pire_total, static_cast<double>(sonde.pire) / 1e6);
  }
  state.counters["worst_stall_ms"] = pire_total;
}
BENCHMARK(plus_longue_pause_de_la_boucle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The start-up on its own: from the end of the first frame, one second of
// what the window does after it (the pages built in slices, the feed, the
// pictures), the figure being the longest gap between two turns of the
// event loop.
void plus_longue_pause_apres_la_premiere_image(benchmark::State& state) {
  double pire_total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Bac bac;
    auto w = std::make_unique<nerio::NerioPro>(bac.services());
    w->resize(1500, 920);
    w->show();
    (void)QTest::qWaitForWindowExposed(w.get());
    QCoreApplication::processEvents();  // the first frame
    state.ResumeTiming();
    Sonde sonde;
    sonde.start();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    sonde.minuterie.stop();
    state.SetIterationTime(static_cast<double>(sonde.pire) / 1e9);
    pire_total = std::max(pire_total, static_cast<double>(sonde.pire) / 1e6);
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
  state.counters["worst_stall_ms"] = pire_total;
}
BENCHMARK(plus_longue_pause_apres_la_premiere_image)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A drag of the volume knob from 0 to 100, one pixel per event as a mouse
// gives them; the figure is the longest gap between two turns of the event
// loop, the moves' own handling and the file writes included.
void glisser_le_volume_de_0_a_100(benchmark::State& state) {
  Bac bac;
  nerio::NerioPro w(bac.services());
  w.resize(1500, 920);
  w.show();
  w.changer_page(QStringLiteral("parametres"));
  QCoreApplication::processEvents();
  auto* curseur = static_cast<nerio::app::Glissiere*>(w.page_param()->scale_vol());
  double pire_total = 0;
  for (auto _ : state) {
    curseur->setValue(0);
    QCoreApplication::processEvents();
    Sonde sonde;
    QPoint pos = curseur->poignee().center();
    sonde.start();
    QTest::mousePress(curseur, Qt::LeftButton, Qt::NoModifier, pos);
    while (curseur->value() < 100) {
      pos.rx() += 1;
      QTest::mouseMove(curseur, pos);
      QElapsedTimer pas;
      pas.start();
      while (pas.elapsed() < 2) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    QTest::mouseRelease(curseur, Qt::LeftButton, Qt::NoModifier, pos);
    QCoreApplication::processEvents();
    sonde.minuterie.stop();
    state.SetIterationTime(static_cast<double>(sonde.pire) / 1e9);
    pire_total = std::max(pire_total, static_cast<double>(sonde.pire) / 1e6);
  }
  state.counters["worst_stall_ms"] = pire_total;
}
BENCHMARK(glisser_le_volume_de_0_a_100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  nerio::bench::executer_bancs_fenetre(argc, argv);
}
