#include "platform/opener.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <vector>

#include "platform/environment.h"

extern char** environ;

namespace nerio::platform {

bool lancer_ouvreur(const char* variable_autre, const std::string& argument) {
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
  if (rc != 0) return false;
  // The opener may linger (some hand the address to a running program and
  // wait); reap it off the caller's thread so no zombie stays behind.
  std::thread([pid] {
    int statut = 0;
    while (::waitpid(pid, &statut, 0) == -1 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace nerio::platform
