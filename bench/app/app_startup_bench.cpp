// Start-up of the whole window, from process start to its first painted
// frame, beside the smallest Qt Widgets window on the same machine.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/temp_dir.h"

extern char** environ;

namespace {

struct Mesure {
  double premiere_image_ms = 0;  // as the child saw it, from its own start
  double rss_mb = 0;
  bool ok = false;
};

Mesure lancer(const char* genre, const std::filesystem::path& bac) {
  int tube[2];
  if (pipe(tube) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, tube[1], 1);
  posix_spawn_file_actions_addclose(&actions, tube[0]);
  const std::string programme = NERIA_FIRST_FRAME;
  const std::string dossier = bac.string();
  std::vector<char*> argv{const_cast<char*>(programme.c_str()), const_cast<char*>(genre),
                          const_cast<char*>(dossier.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, programme.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(tube[1]);
  Mesure m;
  if (rc != 0) {
    close(tube[0]);
    return m;
  }
  FILE* sortie = fdopen(tube[0], "r");
  long rss_kb = 0;
  m.ok = std::fscanf(sortie, "%lf %ld", &m.premiere_image_ms, &rss_kb) == 2;
  std::fclose(sortie);
  int statut = 0;
  waitpid(pid, &statut, 0);
  m.rss_mb = static_cast<double>(rss_kb) / 1024.0;
  m.ok = m.ok && WIFEXITED(statut) && WEXITSTATUS(statut) == 0;
  return m;
}

void demarrage(benchmark::State& state, const char* genre) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  unsetenv("MIMO_API_KEY");
  double rss = 0;
  for (auto _ : state) {
    nerio::test::TempDir bac;
    std::filesystem::create_directories(bac / "src");
    std::filesystem::copy(NERIA_IMAGES_DIR, bac / "src" / "images");
    const Mesure m = lancer(genre, bac.path());
    if (!m.ok) {
      state.SkipWithError("the window did not paint");
      return;
    }
    state.SetIterationTime(m.premiere_image_ms / 1000.0);
    rss = std::max(rss, m.rss_mb);
  }
  state.counters["peak_rss_MB"] = rss;
}

}  // namespace

BENCHMARK_CAPTURE(demarrage, fenetre_minimale, "minimale")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(demarrage, fenetre_complete, "complete")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

BENCHMARK_MAIN();
