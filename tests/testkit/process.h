#pragma once
// A child program for the tests: started without a shell from an argument
// vector, its standard streams taken from or sent to files, its environment
// changed, and a deadline on every wait. Killed if still running at the end.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nerio::test {

struct Lancement {
  std::vector<std::string> args;  // args[0]: the program, a path or a name looked up in PATH
  std::vector<std::string> env;   // "NOM=valeur" sets a variable, "NOM" alone removes it
  // Unset: the test's own stream.
  std::optional<std::filesystem::path> entree, sortie, erreurs;
};

// The null device ("/dev/null", "NUL"), for a stream that must go nowhere.
std::filesystem::path appareil_nul();

class Processus {
 public:
  explicit Processus(const Lancement& l);
  // Standard output to `sortie` when given, standard error to the null device.
  explicit Processus(std::vector<std::string> args, const char* sortie = nullptr)
      : Processus(Lancement{std::move(args),
                            {},
                            std::nullopt,
                            sortie != nullptr ? std::optional<std::filesystem::path>(sortie) : std::nullopt,
                            appareil_nul()}) {}
  ~Processus();
  Processus(const Processus&) = delete;
  Processus& operator=(const Processus&) = delete;

  bool lance() const;
  // Still running (an ended program's status is then kept for attendre).
  bool en_vie();
  // The exit status, or nothing if still running at the deadline (then killed).
  // A program ended by a signal gives 128 + its number.
  std::optional<int> attendre(std::chrono::milliseconds max);
  // Asks the program to end (SIGTERM; on Windows it is ended at once) and waits.
  void terminer();

 private:
  struct Etat;
  Etat* etat_;
};

// Starts, waits up to `max`, and gives the exit status (nothing on time-out).
inline std::optional<int> executer(const Lancement& l,
                                   std::chrono::milliseconds max = std::chrono::seconds(60)) {
  Processus p(l);
  if (!p.lance()) return std::nullopt;
  return p.attendre(max);
}

}  // namespace nerio::test
