#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/environment.h"
#include "platform/shell_open.h"

extern char** environ;

namespace nerio::platform {

bool ouvrir_dossier(const std::filesystem::path& dossier) {
  std::error_code ec;
  if (dossier.empty() || !std::filesystem::is_directory(dossier, ec)) return false;
  const std::filesystem::path absolu = std::filesystem::absolute(dossier, ec);
  if (ec) return false;
  std::string chemin = absolu.lexically_normal().string();
  std::string programme = "xdg-open";
  if (auto autre = lire_env("NERIA_FOLDER_OPENER"); autre && !autre->empty()) programme = *autre;

  std::vector<char*> argv = {programme.data(), chemin.data(), nullptr};
  pid_t pid = 0;
  // The opener's chatter goes to standard error, never to standard output.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  const int rc = ::posix_spawnp(&pid, programme.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  // Reaped off the caller's thread: the file manager may keep the opener alive.
  std::thread([pid] {
    int statut = 0;
    while (::waitpid(pid, &statut, 0) == -1 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace nerio::platform
