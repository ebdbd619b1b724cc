#pragma once
// Helpers for the tests that play and record through the PulseAudio test
// server that scripts/with-test-env starts. Every step has a time limit.
#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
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
inline std::unique_ptr<Processus> enregistrer_haut_parleur(const std::string& dossier, const std::string& chemin) {
  const int avant = enregistreurs_connectes(dossier);
  auto p = std::make_unique<Processus>(std::vector<std::string>{"parecord", "--device=spk.monitor", "--raw",
                                                                "--format=s16le", "--rate=16000", "--channels=1",
                                                                "--latency-msec=20", chemin});
  if (!p->lance() || !attendre_enregistreur(dossier, avant + 1, std::chrono::milliseconds(5000))) return nullptr;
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

}  // namespace nerio::test
