// Searching the conversations page: 30 stored conversations of 10 000
// messages each, as a year of daily use could leave. One search must answer
// within a frame (16 ms) while the user types; indexing (folding every
// message once) happens when the history changes while the page is shown.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/model/history.h"
#include "app/model/recherche_conversations.h"

namespace {

using nerio::historique::Conversation;
using nerio::historique::IndexConversations;

std::vector<Conversation> historique_plein() {
  std::vector<Conversation> cs;
  for (int c = 0; c < 30; ++c) {
    Conversation conv;
    conv.id = "202701" + std::to_string(10 + c) + "142700000000";
    conv.titre = "Conversation " + std::to_string(c);
    for (int m = 0; m < 10000; ++m) {
      std::string t = m % 2 == 0 ? "Est-ce que tu peux m'expliquer la différence entre les réseaux numéro " +
                                       std::to_string(m) + " et leur sécurité ?"
                                 : "Bien sûr ! Voici une réponse détaillée, élaborée en quelques phrases, "
                                   "sur le sujet numéro " +
                                       std::to_string(m) + ".";
      conv.messages.push_back({m % 2 == 0 ? "user" : "assistant", std::move(t), "14:27"});
    }
    cs.push_back(std::move(conv));
  }
  // One rare word, in the oldest conversation's last message, written with
  // accents and capitals that the query will not have.
  cs.back().messages.back().texte = "Le voyage à ZANZIBAR était élégant.";
  return cs;
}

const std::vector<Conversation>& historique() {
  static const std::vector<Conversation> cs = historique_plein();
  return cs;
}

void BM_indexer(benchmark::State& state) {
  for (auto _ : state) {
    IndexConversations index;
    index.indexer(historique());
    benchmark::DoNotOptimize(index);
  }
}
BENCHMARK(BM_indexer)->Unit(benchmark::kMillisecond);

// `requete`: the words typed; every search walks what it must.
void chercher(benchmark::State& state, const char* requete, std::size_t attendus) {
  IndexConversations index;
  index.indexer(historique());
  std::size_t trouves = 0;
  for (auto _ : state) {
    const auto r = index.chercher(requete);
    trouves = r.size();
    benchmark::DoNotOptimize(r.data());
  }
  if (trouves != attendus) state.SkipWithError("unexpected number of results");
  state.counters["resultats"] = static_cast<double>(trouves);
}
// The worst case: no message holds it, so all 300 000 are read.
BENCHMARK_CAPTURE(chercher, absent, "photosynthese", 0)->Unit(benchmark::kMillisecond);
// Found only in the very last message read.
BENCHMARK_CAPTURE(chercher, rare, "elegant zanzibar", 1)->Unit(benchmark::kMillisecond);
// In every conversation's first message: each stops early.
BENCHMARK_CAPTURE(chercher, partout, "securite", 30)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
