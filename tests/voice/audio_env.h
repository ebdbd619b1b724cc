#pragma once
// Helpers for the tests that play and record through the PulseAudio test
// server that scripts/with-test-env starts. Every step has a time limit.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace nerio::test {

inline bool serveur_audio_de_test() {
  return std::getenv("NERIA_TEST_PULSE") != nullptr;
}

// The test server has one microphone and one speaker: test programs that run
// side by side (ctest -j) take turns with this lock.
class VerrouAudio {
 public:
  VerrouAudio() {
    const char* d = std::getenv("NERIA_TEST_ENV_DIR");
    const std::string chemin = std::string(d != nullptr ? d : "/tmp") + "/neria-audio.lock";
    fd_ = open(chemin.c_str(), O_RDWR | O_CREAT, 0600);
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~VerrouAudio() {
    if (fd_ >= 0) close(fd_);  // releases the lock
  }
  VerrouAudio(const VerrouAudio&) = delete;
  VerrouAudio& operator=(const VerrouAudio&) = delete;

 private:
  int fd_ = -1;
};

class Processus {
 public:
  explicit Processus(std::vector<std::string> args, const char* sortie = nullptr) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (sortie != nullptr)
      posix_spawn_file_actions_addopen(&actions, 1, sortie, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Processus() {
    if (pid_ > 0 && !fini_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Processus(const Processus&) = delete;
  Processus& operator=(const Processus&) = delete;

  bool lance() const { return pid_ > 0; }
  // The exit status, or nothing if still running at the deadline (then killed).
  std::optional<int> attendre(std::chrono::milliseconds max) {
    const auto fin = std::chrono::steady_clock::now() + max;
    while (pid_ > 0 && !fini_) {
      int statut = 0;
      const pid_t r = waitpid(pid_, &statut, WNOHANG);
      if (r == pid_) {
        fini_ = true;
        code_ = WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut);
        break;
      }
      if (std::chrono::steady_clock::now() >= fin) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        fini_ = true;
        return std::nullopt;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return code_;
  }
  void terminer() {
    if (pid_ > 0 && !fini_) {
      kill(pid_, SIGTERM);
      attendre(std::chrono::milliseconds(3000));
    }
  }

 private:
  pid_t pid_ = -1;
  bool fini_ = false;
  int code_ = -1;
};

inline std::string lire_tout(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

inline std::vector<std::int16_t> echantillons_bruts(const std::string& octets) {
  std::vector<std::int16_t> e(octets.size() / 2);
  for (std::size_t i = 0; i < e.size(); ++i)
    e[i] = static_cast<std::int16_t>(static_cast<unsigned char>(octets[2 * i]) |
                                     (static_cast<unsigned char>(octets[2 * i + 1]) << 8));
  return e;
}

inline double rms(const std::vector<std::int16_t>& e) {
  double s = 0;
  for (auto x : e) s += static_cast<double>(x) * x;
  return e.empty() ? 0 : std::sqrt(s / static_cast<double>(e.size()));
}

// How many recording streams the server has (source outputs), or -1.
inline int enregistreurs_connectes(const std::string& dossier) {
  const std::string f = dossier + "/source-outputs.txt";
  Processus p({"pactl", "list", "short", "source-outputs"}, f.c_str());
  if (!p.lance() || p.attendre(std::chrono::milliseconds(3000)) != 0) return -1;
  const std::string t = lire_tout(f);
  int n = 0;
  for (char c : t)
    if (c == '\n') ++n;
  return n;
}

inline bool attendre_enregistreur(const std::string& dossier, int au_moins, std::chrono::milliseconds max) {
  const auto fin = std::chrono::steady_clock::now() + max;
  while (std::chrono::steady_clock::now() < fin) {
    if (enregistreurs_connectes(dossier) >= au_moins) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Writes raw s16le into the pipe source, giving up at the deadline.
inline bool ecrire_dans_le_micro(const std::vector<std::int16_t>& e, std::chrono::milliseconds max) {
  const char* fifo = std::getenv("NERIA_TEST_MIC_FIFO");
  if (fifo == nullptr) return false;
  const int fd = open(fifo, O_WRONLY | O_NONBLOCK);
  if (fd < 0) return false;
  const auto* p = reinterpret_cast<const char*>(e.data());
  std::size_t reste = e.size() * 2;
  const auto fin = std::chrono::steady_clock::now() + max;
  while (reste > 0 && std::chrono::steady_clock::now() < fin) {
    const ssize_t n = write(fd, p, reste);
    if (n > 0) {
      p += n;
      reste -= static_cast<std::size_t>(n);
    } else {
      pollfd pf{fd, POLLOUT, 0};
      poll(&pf, 1, 20);
    }
  }
  close(fd);
  return reste == 0;
}

// French speech from the espeak-ng program, as raw 16 kHz mono samples.
inline std::vector<std::int16_t> parole_synthetique(const std::string& dossier, const std::string& phrase) {
  const std::string wav = dossier + "/parole.wav";
  const std::string raw = dossier + "/parole.raw";
  Processus e({"espeak-ng", "-v", "fr", "-w", wav, phrase});
  if (!e.lance() || e.attendre(std::chrono::milliseconds(10000)) != 0) return {};
  Processus s({"sox", wav, "-r", "16000", "-c", "1", "-b", "16", "-e", "signed", "-t", "raw", raw});
  if (!s.lance() || s.attendre(std::chrono::milliseconds(10000)) != 0) return {};
  return echantillons_bruts(lire_tout(raw));
}

}  // namespace nerio::test
