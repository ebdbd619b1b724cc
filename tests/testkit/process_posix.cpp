#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "testkit/process.h"

extern char** environ;

namespace nerio::test {

namespace {

std::vector<std::string> environnement_avec(const std::vector<std::string>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  for (const auto& c : changes) {
    const std::string nom = c.substr(0, c.find('='));
    std::erase_if(env, [&](const std::string& v) { return v.compare(0, nom.size() + 1, nom + "=") == 0; });
    if (c.find('=') != std::string::npos) env.push_back(c);
  }
  return env;
}

}  // namespace

struct Processus::Etat {
  pid_t pid = -1;
  bool fini = false;
  int code = -1;
};

std::filesystem::path appareil_nul() {
  return "/dev/null";
}

Processus::Processus(const Lancement& l) : etat_(new Etat) {
  std::vector<std::string> args = l.args, env = environnement_avec(l.env);
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (l.entree) posix_spawn_file_actions_addopen(&actions, 0, l.entree->c_str(), O_RDONLY, 0);
  if (l.sortie)
    posix_spawn_file_actions_addopen(&actions, 1, l.sortie->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (l.erreurs)
    posix_spawn_file_actions_addopen(&actions, 2, l.erreurs->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (argv[0] == nullptr ||
      posix_spawnp(&etat_->pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
    etat_->pid = -1;
  posix_spawn_file_actions_destroy(&actions);
}

Processus::~Processus() {
  if (etat_->pid > 0 && !etat_->fini) {
    kill(etat_->pid, SIGKILL);
    waitpid(etat_->pid, nullptr, 0);
  }
  delete etat_;
}

bool Processus::lance() const {
  return etat_->pid > 0;
}

bool Processus::en_vie() {
  if (etat_->pid <= 0 || etat_->fini) return false;
  int statut = 0;
  if (waitpid(etat_->pid, &statut, WNOHANG) != etat_->pid) return true;
  etat_->fini = true;
  etat_->code = WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut);
  return false;
}

std::optional<int> Processus::attendre(std::chrono::milliseconds max) {
  const auto fin = std::chrono::steady_clock::now() + max;
  while (etat_->pid > 0 && !etat_->fini) {
    int statut = 0;
    const pid_t r = waitpid(etat_->pid, &statut, WNOHANG);
    if (r == etat_->pid) {
      etat_->fini = true;
      etat_->code = WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut);
      break;
    }
    if (std::chrono::steady_clock::now() >= fin) {
      kill(etat_->pid, SIGKILL);
      waitpid(etat_->pid, nullptr, 0);
      etat_->fini = true;
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (etat_->pid <= 0) return std::nullopt;
  return etat_->code;
}

void Processus::terminer() {
  if (etat_->pid > 0 && !etat_->fini) {
    kill(etat_->pid, SIGTERM);
    attendre(std::chrono::milliseconds(3000));
  }
}

}  // namespace nerio::test
