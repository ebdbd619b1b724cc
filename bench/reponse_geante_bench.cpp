// Peak memory of `neria-cli -m` when the chat service answers normally and
// when it streams a body of 1 GB: the HTTP layer's bound must keep the second
// within a few MiB of the first.
//
// `reponse_geante_bench --pair OCTETS` serves only the peer (0: a normal
// answer), prints its base address and runs until its standard input closes,
// for measuring by hand: MIMO_API_BASE=<address> /usr/bin/time -v neria-cli -m ...
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/ia_client.h"
#include "peers/chat_peer.h"
#include "testkit/temp_dir.h"

extern char** environ;

namespace {

constexpr std::uint64_t UN_GO = std::uint64_t{1} << 30;
constexpr const char* CONTENU_NORMAL = "Les volcans naissent là où le magma remonte.";
// A message no rule and no knowledge entry takes: it goes to the model.
constexpr const char* QUESTION = "Explique la tectonique des plaques en Islande";

nerio::peers::Comportement comportement(std::uint64_t octets) {
  return octets == 0 ? nerio::peers::Comportement::contenu(CONTENU_NORMAL)
                     : nerio::peers::Comportement::contenu_geant(octets);
}

struct Mesure {
  bool ok = false;
  long pic_ko = 0;
  std::string sortie;
};

// Runs neria-cli -m QUESTION against `base` in a scratch source folder.
Mesure lancer_cli(const std::string& base, const nerio::test::TempDir& bac) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string v = *e;
    if (v.rfind("MIMO_", 0) == 0 || v.rfind("NERIA_SOURCE_DIR=", 0) == 0) continue;
    env.push_back(v);
  }
  env.push_back("MIMO_API_KEY=sk-banc-0123456789abcdef");
  env.push_back("MIMO_API_BASE=" + base);
  env.push_back("NERIA_SOURCE_DIR=" + bac.path().string());
  std::vector<char*> envp;
  for (auto& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);

  const std::string sortie = (bac / "stdout").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, sortie.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string programme = NERIA_CLI_PATH;
  std::string m = "-m";
  std::string question = QUESTION;
  std::vector<char*> argv{programme.data(), m.data(), question.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, programme.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  Mesure r;
  if (rc != 0) return r;
  int statut = 0;
  rusage usage{};
  if (wait4(pid, &statut, 0, &usage) != pid) return r;
  r.pic_ko = usage.ru_maxrss;  // kilobytes on Linux, as /usr/bin/time reports it
  std::ifstream f(sortie, std::ios::binary);
  r.sortie.assign(std::istreambuf_iterator<char>(f), {});
  r.ok = WIFEXITED(statut) && WEXITSTATUS(statut) == 0;
  return r;
}

void pic_memoire_cli(benchmark::State& state) {
  const auto octets = static_cast<std::uint64_t>(state.range(0));
  nerio::test::TempDir bac;
  nerio::peers::ChatPeer peer;
  peer.par_defaut(comportement(octets));
  // The answer the user must see: the model's, or the fixed text once the
  // body is refused.
  const std::string attendu = std::string(octets == 0 ? CONTENU_NORMAL : nerio::TEXTE_IA_INJOIGNABLE) + "\n";
  long pic = 0;
  for (auto _ : state) {
    const Mesure r = lancer_cli(peer.base(), bac);
    if (!r.ok || r.sortie != attendu) {
      state.SkipWithError(("unexpected reply: " + r.sortie.substr(0, 200)).c_str());
      return;
    }
    pic = std::max(pic, r.pic_ko);
  }
  state.counters["pic_rss_Mo"] = static_cast<double>(pic) / 1024.0;
  state.counters["envoye_par_le_pair_Mo"] = static_cast<double>(peer.envoi_geant().octets.load()) /
                                            (1024.0 * 1024.0) / static_cast<double>(state.iterations());
}
BENCHMARK(pic_memoire_cli)
    ->ArgName("octets")
    ->Arg(0)
    ->Arg(static_cast<std::int64_t>(UN_GO))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

int servir(std::uint64_t octets) {
  nerio::peers::ChatPeer peer;
  peer.par_defaut(comportement(octets));
  std::cout << peer.base() << std::endl;
  std::string ligne;
  while (std::getline(std::cin, ligne)) {
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--pair") == 0) return servir(std::stoull(argv[2]));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
