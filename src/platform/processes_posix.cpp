#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "platform/processes.h"

namespace nerio::platform {

namespace {

std::optional<int> _pid_du_dossier(const std::string& nom) {
  if (nom.empty() || nom.size() > 9) return std::nullopt;
  int pid = 0;
  for (char c : nom) {
    if (c < '0' || c > '9') return std::nullopt;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

// Gone, or dead and only waiting for its parent to collect it.
bool _termine(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string ligne;
  if (!stat || !std::getline(stat, ligne)) return true;
  // The state letter follows the name, which is in parentheses and may hold blanks.
  const auto fin_nom = ligne.rfind(')');
  if (fin_nom == std::string::npos || fin_nom + 2 >= ligne.size()) return true;
  const char etat = ligne[fin_nom + 2];
  return etat == 'Z' || etat == 'X';
}

}  // namespace

std::vector<int> processus_nommes(const std::string& nom) {
  std::vector<int> pids;
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/proc", ec), fin; !ec && it != fin; it.increment(ec)) {
    const auto pid = _pid_du_dossier(it->path().filename().string());
    if (!pid) continue;
    std::ifstream comm(it->path() / "comm");
    std::string nom_processus;
    if (!comm || !std::getline(comm, nom_processus)) continue;  // it ended meanwhile
    // A killed process stays listed until its parent collects it; it is no longer running.
    if (nom_processus == nom && !_termine(*pid)) pids.push_back(*pid);
  }
  return pids;
}

void fermer_navigateur() {
  std::vector<int> tues;
  for (int pid : processus_nommes("chrome")) {
    if (pid == ::getpid()) continue;
    if (::kill(pid, SIGKILL) == 0) tues.push_back(pid);
  }
  // SIGKILL is delivered asynchronously; give the kernel a moment so the caller
  // can rely on the processes being gone.
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (int pid : tues) {
    while (!_termine(pid) && std::chrono::steady_clock::now() < limite) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
}

}  // namespace nerio::platform
