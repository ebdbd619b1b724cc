// The guard steps plus the knowledge lookup on a short and a long message.
#include <benchmark/benchmark.h>

#include "engine/knowledge.h"
#include "security/guard.h"
#include "security/rate_limiter.h"
#include "security/security_log.h"

namespace {

std::string message_long() {
  std::string m;
  while (m.size() < 500) m += "je voudrais savoir pourquoi le ciel change de couleur le soir ";
  return m.substr(0, 500);
}

void guard_et_connaissance(benchmark::State& state, const std::string& message) {
  double t = 0;
  nerio::RateLimiter limiter(30, 60.0, [&t] { return t += 61.0; });  // never full
  nerio::SecurityLog journal("/nonexistent/never-written.log");      // no pattern: never written
  for (auto _ : state) {
    const std::string texte = nerio::valider_entree(message);
    benchmark::DoNotOptimize(limiter.autoriser());
    benchmark::DoNotOptimize(nerio::detecter_injection(texte, journal));
    benchmark::DoNotOptimize(nerio::chercher_connaissance(texte));
  }
}

void BM_message_court(benchmark::State& state) {
  guard_et_connaissance(state, "parle-moi de la tour eiffel !!");  // 30 characters
}
void BM_message_long(benchmark::State& state) {
  guard_et_connaissance(state, message_long());
}

BENCHMARK(BM_message_court);
BENCHMARK(BM_message_long);

}  // namespace

BENCHMARK_MAIN();
