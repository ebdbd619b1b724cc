#include "platform/opener.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/environment.h"

extern char** environ;

namespace nerio::platform {

Ouverture lancer_ouvreur(const char* variable_autre, const std::string& argument,
                         std::chrono::milliseconds attente) {
  std::string programme = "xdg-open";
  if (auto autre = lire_env(variable_autre); autre && !autre->empty()) programme = *autre;
  std::string arg = argument;
  std::vector<char*> argv = {programme.data(), arg.data(), nullptr};
  pid_t pid = 0;
  // The opener's chatter goes to standard error: standard output may carry the
  // terminal front end's replies.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  const int rc = ::posix_spawnp(&pid, programme.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return {false, programme + " n'a pas pu être lancé: " + std::strerror(rc)};

  const auto limite = std::chrono::steady_clock::now() + attente;
  for (;;) {
    int statut = 0;
    const pid_t fini = ::waitpid(pid, &statut, WNOHANG);
    if (fini == pid) {
      if (WIFEXITED(statut) && WEXITSTATUS(statut) == 0) return {true, {}};
      if (WIFEXITED(statut)) {
        return {false, programme + " a échoué (code de sortie " + std::to_string(WEXITSTATUS(statut)) + ")"};
      }
      return {false, programme + " arrêté par le signal " + std::to_string(WTERMSIG(statut))};
    }
    if (fini == -1 && errno != EINTR) return {true, {}};  // reaped elsewhere: nothing more to learn
    if (std::chrono::steady_clock::now() >= limite) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Still running (it may wait for the program it started): reap it later,
  // off the caller's thread, so no zombie stays behind.
  std::thread([pid] {
    int statut = 0;
    while (::waitpid(pid, &statut, 0) == -1 && errno == EINTR) {
    }
  }).detach();
  return {true, {}};
}

}  // namespace nerio::platform
