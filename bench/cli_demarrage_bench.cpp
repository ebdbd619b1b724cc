// A local reply as a whole process: neria-cli -m "qui es tu" from start to
// exit, beside /bin/true (the cost of starting any program here). The ratio of
// the two is the figure to watch: the terminal program should load no library
// that a local reply does not use.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "testkit/temp_dir.h"

extern char** environ;

namespace {

// Started and waited for directly: a helper that polls would add its own period.
void executer(benchmark::State& state, std::vector<std::string> args) {
  const nerio::test::TempDir bac;
  setenv("NERIA_SOURCE_DIR", bac.path().c_str(), 1);  // its files in a scratch tree
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid = 0;
    int statut = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &statut, 0) != pid || !WIFEXITED(statut) || WEXITSTATUS(statut) != 0) {
      state.SkipWithError("le programme a échoué");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
}

void BM_programme_vide(benchmark::State& state) {
  executer(state, {"/bin/true"});
}
BENCHMARK(BM_programme_vide)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_reponse_locale_neria_cli(benchmark::State& state) {
  executer(state, {NERIA_CLI_PATH, "-m", "qui es tu"});
}
BENCHMARK(BM_reponse_locale_neria_cli)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
