// Start-up of the whole window against the smallest Qt Widgets window, from the
// moment the process is spawned to the end of its first painted frame, both
// offscreen and under Xvfb. The programs run one after the other in rounds
// (the order turning each round), so a machine loaded by other work slows all
// of them alike; the figures are medians over the rounds.
//
// Usage: app_startup_bench [--rounds N] [--before PROGRAM] [--idle-ms N]
//                          [--rss-rounds N] [--platforms offscreen,xvfb] [--first-start]
// --first-start gives each run a new data folder (the first start of a new
// user: nothing prepared yet) instead of keeping it across runs.
// --before names an older build of the program, measured in the same rounds
// (repeat it for several: before, before2...).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/temp_dir.h"

extern char** environ;

namespace {

struct Programme {
  std::string nom;
  std::string chemin;
  std::unique_ptr<nerio::test::TempDir> bac;  // its data folder, kept across runs
  std::vector<double> ms;
  std::vector<double> rss_mb;
};

struct Plateforme {
  std::string nom;
  std::string display;  // empty: offscreen
};

long long maintenant_ns() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

std::vector<std::string> environnement(const Programme& p, const Plateforme& pf, int idle_ms) {
  std::vector<std::string> env;
  const char* retires[] = {
      "LD_PRELOAD=",   "QT_QPA_PLATFORM=",  "DISPLAY=",        "WAYLAND_DISPLAY=",
      "MIMO_API_KEY=", "NERIA_SOURCE_DIR=", "NERIA_REPOS_MS=", "NERIA_PREMIERE_IMAGE_FD="};
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string v = *e;
    if (std::none_of(std::begin(retires), std::end(retires),
                     [&](const char* r) { return v.rfind(r, 0) == 0; }))
      env.push_back(v);
  }
  env.push_back(std::string("LD_PRELOAD=") + NERIA_HOOK);
  env.push_back("NERIA_PREMIERE_IMAGE_FD=3");
  env.push_back("NERIA_SOURCE_DIR=" + (p.bac->path() / "src").string());
  if (pf.display.empty()) {
    env.push_back("QT_QPA_PLATFORM=offscreen");
  } else {
    env.push_back("DISPLAY=" + pf.display);
  }
  if (idle_ms > 0) env.push_back("NERIA_REPOS_MS=" + std::to_string(idle_ms));
  return env;
}

// Runs `p` once; its first-frame time in ms and, with idle_ms, its peak RSS.
std::optional<std::pair<double, double>> lancer(const Programme& p, const Plateforme& pf, int idle_ms) {
  int tube[2];
  // Close-on-exec: the child keeps only the copy made by dup2.
  if (pipe2(tube, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, tube[1], 3);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto env_textes = environnement(p, pf, idle_ms);
  std::vector<char*> env;
  for (const auto& v : env_textes) env.push_back(const_cast<char*>(v.c_str()));
  env.push_back(nullptr);
  std::vector<char*> argv{const_cast<char*>(p.chemin.c_str()), nullptr};
  pid_t pid = 0;
  const long long debut = maintenant_ns();
  const int rc = posix_spawn(&pid, p.chemin.c_str(), &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  close(tube[1]);
  if (rc != 0) {
    close(tube[0]);
    return std::nullopt;
  }
  // A program that never paints is ended after a while instead of hanging the run.
  pollfd attente{tube[0], POLLIN, 0};
  if (poll(&attente, 1, 30000 + idle_ms) <= 0) kill(pid, SIGKILL);
  FILE* sortie = fdopen(tube[0], "r");
  long long fin = 0;
  long long rss_kb = 0;
  bool ok = std::fscanf(sortie, "%lld", &fin) == 1;
  if (ok && idle_ms > 0) ok = std::fscanf(sortie, "%lld", &rss_kb) == 1;
  std::fclose(sortie);
  int statut = 0;
  waitpid(pid, &statut, 0);
  if (!ok || !WIFEXITED(statut) || WEXITSTATUS(statut) != 0) return std::nullopt;
  return std::make_pair(static_cast<double>(fin - debut) / 1e6, static_cast<double>(rss_kb) / 1024.0);
}

double mediane(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// An X server of our own; its display name, or nothing when Xvfb cannot start.
std::optional<std::string> demarrer_xvfb(pid_t& pid) {
  int tube[2];
  if (pipe2(tube, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, tube[1], 9);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args{"Xvfb", "-displayfd",   "9",         "-screen",
                                "0",    "1920x1080x24", "-nolisten", "tcp"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(tube[1]);
  if (rc != 0) {
    close(tube[0]);
    return std::nullopt;
  }
  FILE* f = fdopen(tube[0], "r");
  int numero = -1;
  const bool ok = std::fscanf(f, "%d", &numero) == 1;
  std::fclose(f);
  if (!ok) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return std::nullopt;
  }
  return ":" + std::to_string(numero);
}

bool premier_demarrage = false;

void nouveau_dossier(Programme& p) {
  p.bac = std::make_unique<nerio::test::TempDir>();
  std::filesystem::create_directories(p.bac->path() / "src");
  std::filesystem::copy(NERIA_IMAGES_DIR, p.bac->path() / "src" / "images");
}

Programme programme(const std::string& nom, const std::string& chemin) {
  Programme p{nom, chemin, nullptr, {}, {}};
  nouveau_dossier(p);
  return p;
}

bool mesurer(std::vector<Programme>& progs, const Plateforme& pf, int tours, int idle_ms, int tours_rss) {
  for (auto& p : progs) {
    p.ms.clear();
    p.rss_mb.clear();
    // Warm-up: file cache, and whatever the program prepares once in its data
    // folder, during start-up or once the window is up (a first session).
    if (!lancer(p, pf, 1500)) {
      std::fprintf(stderr, "%s did not paint (%s)\n", p.nom.c_str(), pf.nom.c_str());
      return false;
    }
  }
  for (int t = 0; t < tours + tours_rss; ++t) {
    const bool rss = t >= tours;
    for (std::size_t k = 0; k < progs.size(); ++k) {
      Programme& p = progs[(k + static_cast<std::size_t>(t)) % progs.size()];
      if (premier_demarrage) nouveau_dossier(p);  // off the clock: the spawn starts it
      const auto m = lancer(p, pf, rss ? idle_ms : 0);
      if (!m) {
        std::fprintf(stderr, "%s did not paint (%s)\n", p.nom.c_str(), pf.nom.c_str());
        return false;
      }
      if (rss) {
        p.rss_mb.push_back(m->second);
      } else {
        p.ms.push_back(m->first);
      }
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int tours = 21;
  int idle_ms = 2000;
  int tours_rss = 3;
  std::vector<std::string> avants;
  std::string plateformes = "offscreen,xvfb";
  // The one option without a value, taken out before the others are read.
  int n = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--first-start") {
      premier_demarrage = true;
    } else {
      argv[n++] = argv[i];
    }
  }
  argc = n;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string o = argv[i];
    if (o == "--rounds")
      tours = std::max(1, std::atoi(argv[i + 1]));
    else if (o == "--before")
      avants.push_back(argv[i + 1]);
    else if (o == "--idle-ms")
      idle_ms = std::max(1, std::atoi(argv[i + 1]));
    else if (o == "--rss-rounds")
      tours_rss = std::max(0, std::atoi(argv[i + 1]));
    else if (o == "--platforms")
      plateformes = argv[i + 1];
  }
  std::vector<Programme> progs;
  progs.push_back(programme("minimal", NERIA_MINIMAL));
  for (std::size_t k = 0; k < avants.size(); ++k)
    progs.push_back(programme(k == 0 ? "before" : "before" + std::to_string(k + 1), avants[k]));
  progs.push_back(programme(avants.empty() ? "neria" : "after", NERIA_PROGRAM));

  std::printf("Start-up from spawn to the end of the first painted frame; median of %d rounds,\n", tours);
  std::printf("each round runs every program once, alternating; peak RSS after %d ms idle, median of %d.\n",
              idle_ms, tours_rss);
  std::printf("%-10s %12s", "platform", "minimal ms");
  for (std::size_t k = 1; k < progs.size(); ++k)
    std::printf(" %10s %7s", (progs[k].nom + " ms").c_str(), "ratio");
  std::printf("   | peak RSS MB: minimal");
  for (std::size_t k = 1; k < progs.size(); ++k) std::printf(" %8s", progs[k].nom.c_str());
  std::printf("\n");

  int code = 0;
  std::stringstream liste(plateformes);
  std::string nom;
  while (std::getline(liste, nom, ',')) {
    Plateforme pf{nom, {}};
    pid_t xvfb = 0;
    if (nom == "xvfb") {
      const auto d = demarrer_xvfb(xvfb);
      if (!d) {
        std::printf("%-10s Xvfb did not start\n", nom.c_str());
        code = 1;
        continue;
      }
      pf.display = *d;
    }
    const bool ok = mesurer(progs, pf, tours, idle_ms, tours_rss);
    if (xvfb > 0) {
      kill(xvfb, SIGTERM);
      waitpid(xvfb, nullptr, 0);
    }
    if (!ok) {
      code = 1;
      continue;
    }
    const double base = mediane(progs[0].ms);
    std::printf("%-10s %12.1f", nom.c_str(), base);
    for (std::size_t k = 1; k < progs.size(); ++k) {
      const double m = mediane(progs[k].ms);
      std::printf(" %10.1f %6.2fx", m, m / base);
    }
    std::printf("   | %19.1f", mediane(progs[0].rss_mb));
    for (std::size_t k = 1; k < progs.size(); ++k) std::printf(" %8.1f", mediane(progs[k].rss_mb));
    std::printf("\n");
    std::fflush(stdout);
  }
  return code;
}
