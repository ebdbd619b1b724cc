// repondre on a rule that answers at once, a knowledge answer, and a long
// message that falls through to the scored pass and the AI client (no key, so
// no network).
#include <benchmark/benchmark.h>

#include "engine/ia_client.h"
#include "engine/reply.h"
#include "engine/system_actions.h"
#include "security/rate_limiter.h"
#include "security/security_log.h"
#include "services/restaurants.h"

namespace {

class SansAction : public nerio::ActionsSysteme {
  nerio::platform::Ouverture ouvrir_url(const std::string&) override { return {true, {}}; }
  void fermer_navigateur() override {}
};

void repondre(benchmark::State& state, const std::string& message) {
  const auto dir = std::filesystem::temp_directory_path() / "neria-bench-reply";
  double t = 0;
  nerio::RateLimiter limiter(30, 60.0, [&t] { return t += 61.0; });
  nerio::SecurityLog journal(dir / "security.log");
  nerio::RestaurantStore restaurants(dir / "restaurants_state.json");
  nerio::Settings settings(dir / "config.json", nerio::config_par_defaut());
  nerio::IaClient ia(nerio::IaClient::Options{}, settings);  // no key
  SansAction actions;
  nerio::ReplyEngine moteur({limiter, journal, restaurants,
                             [&ia](std::string_view q) { return ia.appeler_ia(q); }, actions,
                             dir / "notes.txt"});
  for (auto _ : state) benchmark::DoNotOptimize(moteur.repondre(message));
}

std::string message_long() {
  std::string m;
  while (m.size() < 500) m += "je voudrais comprendre pourquoi le ciel change de couleur le soir ";
  return m.substr(0, 500);
}

void BM_regle_immediate(benchmark::State& s) {
  repondre(s, "qui es tu");
}
void BM_reponse_connaissance(benchmark::State& s) {
  repondre(s, "parle-moi de la lune");
}
void BM_message_long_passe_notee(benchmark::State& s) {
  repondre(s, message_long());
}

BENCHMARK(BM_regle_immediate);
BENCHMARK(BM_reponse_connaissance);
BENCHMARK(BM_message_long_passe_notee);

}  // namespace

BENCHMARK_MAIN();
