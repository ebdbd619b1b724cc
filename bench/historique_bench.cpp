// Storing one message in the conversation history, as the UI thread sees it,
// in a conversation of 10 000 and of 100 000 messages, and in a history of
// 100 000 conversations. Run pinned to two cores (taskset -c 0,1) to compare
// builds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/model/conversation_model.h"
#include "app/model/history.h"
#include "core/console.h"
#include "core/json_file.h"
#include "testkit/temp_dir.h"

namespace {

using nerio::app::ModeleConversations;
using nerio::historique::Conversation;

std::string texte_message(std::size_t i) {
  return "Message numéro " + std::to_string(i) + " : une question ordinaire, une réponse de quelques mots.";
}

// One long conversation (the newest) and 29 short ones, as a year of use of
// one conversation would leave.
std::vector<Conversation> longue_conversation(std::size_t messages) {
  std::vector<Conversation> cs;
  Conversation longue{"20260101100000000030", "Longue", {}};
  longue.messages.reserve(messages);
  for (std::size_t i = 0; i < messages; ++i) {
    longue.messages.push_back({i % 2 == 0 ? "user" : "assistant", texte_message(i), "10:00"});
  }
  cs.push_back(std::move(longue));
  for (int i = 29; i >= 1; --i) {
    Conversation c{"202601011000000000" + std::string(i < 10 ? "0" : "") + std::to_string(i), "Courte", {}};
    c.messages.push_back({"user", texte_message(0), "09:00"});
    cs.push_back(std::move(c));
  }
  return cs;
}

// A file of 100 000 small conversations (not one Neria writes: it keeps 30).
void ecrire_cent_mille_conversations(const std::filesystem::path& fichier) {
  std::vector<Conversation> cs;
  cs.reserve(100000);
  for (int i = 100000; i >= 1; --i) {
    Conversation c{"2026010110" + std::to_string(1000000000 + i), "Conversation", {}};
    c.messages.push_back({"user", texte_message(static_cast<std::size_t>(i)), "09:00"});
    cs.push_back(std::move(c));
  }
  nerio::ecrire_fichier_atomique(fichier, nerio::historique::en_texte(cs, cs.size()));
}

// A model over a file of one conversation of `messages` messages (the newest).
struct Banc {
  explicit Banc(std::size_t messages) : pret(preparer(fichier, messages)) {}
  static bool preparer(const std::filesystem::path& fichier, std::size_t messages) {
    nerio::console_vers(nullptr);
    nerio::historique::sauver_conversations(fichier, longue_conversation(messages));
    return true;
  }
  nerio::test::TempDir dir;
  std::filesystem::path fichier = dir / "conversations.json";
  bool pret;  // the file is written before the model reads it
  ModeleConversations modele{fichier};
  std::string id = modele.conversations().front().id;
};

void BM_memoriser_message(benchmark::State& state) {
  Banc b(static_cast<std::size_t>(state.range(0)));
  std::size_t i = 0;
  for (auto _ : state) {
    if (!b.modele._memoriser_message(b.id, "user", texte_message(i++))) state.SkipWithError("non sauvegardé");
  }
  state.counters["messages"] = static_cast<double>(b.modele.conversations().front().messages.size());
}
// A fixed count, so the conversation stays the size it is named for.
BENCHMARK(BM_memoriser_message)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same message until it is on disk: what a crash can lose beyond the
// coalescing interval.
void BM_message_jusqu_au_disque(benchmark::State& state) {
  Banc b(static_cast<std::size_t>(state.range(0)));
  // The writer's first reading of the file, not timed.
  b.modele._memoriser_message(b.id, "user", "échauffement");
  b.modele.ecrire_maintenant();
  std::size_t i = 0;
  for (auto _ : state) {
    b.modele._memoriser_message(b.id, "user", texte_message(i++));
    if (!b.modele.ecrire_maintenant()) state.SkipWithError("non sauvegardé");
  }
}
BENCHMARK(BM_message_jusqu_au_disque)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_memoriser_parmi_cent_mille_conversations(benchmark::State& state) {
  nerio::console_vers(nullptr);
  nerio::test::TempDir dir;
  const auto fichier = dir / "conversations.json";
  ecrire_cent_mille_conversations(fichier);
  ModeleConversations modele(fichier);
  // The oldest one: the far end of every search by id.
  const std::string id = modele.conversations().back().id;
  std::size_t i = 0;
  for (auto _ : state) {
    if (!modele._memoriser_message(id, "user", texte_message(i++))) state.SkipWithError("non sauvegardé");
  }
}
BENCHMARK(BM_memoriser_parmi_cent_mille_conversations)->Unit(benchmark::kMillisecond)->UseRealTime();

// A new conversation at the front of 100 000 (its id checked against all).
void BM_nouvelle_parmi_cent_mille_conversations(benchmark::State& state) {
  nerio::console_vers(nullptr);
  nerio::test::TempDir dir;
  const auto fichier = dir / "conversations.json";
  ecrire_cent_mille_conversations(fichier);
  ModeleConversations modele(fichier);
  for (auto _ : state) modele.nouvelle_conversation();
}
BENCHMARK(BM_nouvelle_parmi_cent_mille_conversations)
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The one reading at start, on the UI thread, of a file of 100 000 conversations.
void BM_chargement_de_cent_mille_conversations(benchmark::State& state) {
  nerio::console_vers(nullptr);
  nerio::test::TempDir dir;
  const auto fichier = dir / "conversations.json";
  ecrire_cent_mille_conversations(fichier);
  for (auto _ : state) {
    auto modele = std::make_unique<ModeleConversations>(fichier, std::chrono::system_clock::now,
                                                        nerio::historique::OptionsEcriture{});
    benchmark::DoNotOptimize(modele->conversations().size());
    state.PauseTiming();  // its writer's own parse and its end are not the UI thread's
    modele.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_chargement_de_cent_mille_conversations)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
