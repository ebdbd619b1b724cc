#pragma once
// Helpers for the tests that play and record through the PulseAudio test
// server that scripts/with-test-env starts. Every step has a time limit.
#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testkit/process.h"

namespace nerio::test {

// The test server is PulseAudio, on POSIX systems only: on Windows the tests
// that need it skip, and the lock and the microphone feed below do nothing.
inline bool serveur_audio_de_test() {
#ifdef _WIN32
  return false;
#else
  return std::getenv("NERIA_TEST_PULSE") != nullptr;
#endif
}

// The test server has one microphone and one speaker: test programs that run
// side by side (ctest -j) take turns with this lock.
class VerrouAudio {
 public:
  VerrouAudio() {
#ifndef _WIN32
    const char* d = std::getenv("NERIA_TEST_ENV_DIR");
    const std::string chemin = std::string(d != nullptr ? d : "/tmp") + "/neria-audio.lock";
    fd_ = open(chemin.c_str(), O_RDWR | O_CREAT, 0600);
    if (fd_ >= 0) flock(fd_, LOCK_EX);
#endif
  }
  ~VerrouAudio() {
#ifndef _WIN32
    if (fd_ >= 0) close(fd_);  // releases the lock
#endif
  }
  VerrouAudio(const VerrouAudio&) = delete;
  VerrouAudio& operator=(const VerrouAudio&) = delete;

 private:
  int fd_ = -1;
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

// Records what the test server's speaker plays into `chemin` (raw s16le,
// 16 kHz mono), in small fragments so that little is held back when it is
// ended; the recorder is connected when this returns a started process.
inline std::unique_ptr<Processus> enregistrer_haut_parleur(const std::string& dossier,
                                                           const std::string& chemin) {
  const int avant = enregistreurs_connectes(dossier);
  auto p = std::make_unique<Processus>(std::vector<std::string>{"parecord", "--device=spk.monitor", "--raw",
                                                                "--format=s16le", "--rate=16000",
                                                                "--channels=1", "--latency-msec=20", chemin});
  if (!p->lance() || !attendre_enregistreur(dossier, avant + 1, std::chrono::milliseconds(5000)))
    return nullptr;
  return p;
}

// Writes raw s16le into the pipe source, giving up at the deadline.
inline bool ecrire_dans_le_micro(const std::vector<std::int16_t>& e, std::chrono::milliseconds max) {
#ifdef _WIN32
  (void)e;
  (void)max;
  return false;
#else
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
#endif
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

#ifndef _WIN32
// What the test server's speaker plays, read from parec as it comes (POSIX
// benchmarks). The recording's clock: sample k was played no later than
// debut() + k/16000, since delivery can only lag (the earliest estimate is
// the best one); dernier_fort(): when the last loud block was read.
class EcouteHautParleur {
 public:
  EcouteHautParleur() {
    int tube[2];
    if (pipe(tube) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(tube[1], 1);
      close(tube[0]);
      close(tube[1]);
      execlp("parec", "parec", "--device=spk.monitor", "--raw", "--format=s16le", "--rate=16000",
             "--channels=1", "--latency-msec=5", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(tube[1]);
    fd_ = tube[0];
    fil_ = std::thread([this] {
      char tampon[640];
      std::string reste;
      for (;;) {
        const ssize_t n = read(fd_, tampon, sizeof tampon);
        if (n <= 0) return;
        const auto t = std::chrono::steady_clock::now();
        std::lock_guard lock(m_);
        reste.append(tampon, static_cast<std::size_t>(n));
        const auto e = echantillons_bruts(reste.substr(0, reste.size() / 2 * 2));
        reste.erase(0, reste.size() / 2 * 2);
        int crete = 0;
        for (auto x : e) crete = std::max(crete, std::abs(static_cast<int>(x)));
        if (crete > 1000) dernier_fort_ = t;
        audio_.insert(audio_.end(), e.begin(), e.end());
        const auto debut = t - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                   std::chrono::duration<double>(static_cast<double>(audio_.size()) / 16000));
        if (!debut_ || debut < *debut_) debut_ = debut;
      }
    });
  }
  ~EcouteHautParleur() { arreter(); }
  EcouteHautParleur(const EcouteHautParleur&) = delete;
  EcouteHautParleur& operator=(const EcouteHautParleur&) = delete;

  void arreter() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);  // the recorder this object started, by its id
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    if (fil_.joinable()) fil_.join();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  std::size_t taille() {
    std::lock_guard lock(m_);
    return audio_.size();
  }
  std::vector<std::int16_t> audio() {
    std::lock_guard lock(m_);
    return audio_;
  }
  std::optional<std::chrono::steady_clock::time_point> debut() {
    std::lock_guard lock(m_);
    return debut_;
  }
  std::chrono::steady_clock::time_point dernier_fort() {
    std::lock_guard lock(m_);
    return dernier_fort_;
  }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  std::thread fil_;
  std::mutex m_;
  std::vector<std::int16_t> audio_;
  std::optional<std::chrono::steady_clock::time_point> debut_;
  std::chrono::steady_clock::time_point dernier_fort_{};
};
#endif

}  // namespace nerio::test
