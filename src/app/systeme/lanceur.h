#pragma once
// The one way work leaves the user-interface thread: tasks queue here and run
// on a few detached worker threads. A task that throws is reported and the
// next one runs; at most `max_simultanes` run at once, the rest wait their turn.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace nerio::app {

namespace detail {
struct EtatLanceur;
}

class Lanceur {
 public:
  // `signaler` receives one line per failure (a task that threw, a worker
  // that could not start); it is called from the worker threads.
  using Signaler = std::function<void(const std::string&)>;

  Lanceur(std::size_t max_simultanes, Signaler signaler);

  // Queues `tache`; `quoi` names it in any report. Never blocks. Tasks touch
  // no widget: they hand results back with post_to_ui.
  void lancer(std::string quoi, std::function<void()> tache);

 private:
  // Shared with the workers, so a launcher destroyed first (or a process
  // ending) never leaves them with a dangling queue.
  std::shared_ptr<detail::EtatLanceur> etat_;
};

// The window's launcher: a few tasks at once, failures on the console. It is
// never destroyed, since closing the window does not wait for its workers.
Lanceur& lanceur_de_fond();

}  // namespace nerio::app
