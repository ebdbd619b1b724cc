#include "app/systeme/lanceur.h"

#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "core/console.h"

namespace nerio::app {

namespace detail {

struct Tache {
  std::string quoi;
  std::function<void()> corps;
};

struct EtatLanceur {
  std::size_t max_simultanes = 1;
  Lanceur::Signaler signaler;
  std::mutex verrou;
  std::deque<Tache> file;
  std::size_t actifs = 0;  // workers started and not yet ended
};

}  // namespace detail

namespace {

using detail::EtatLanceur;
using detail::Tache;

void executer(const EtatLanceur& etat, const Tache& t) {
  try {
    t.corps();
  } catch (const std::exception& e) {
    if (etat.signaler) etat.signaler("❌ " + t.quoi + ": " + e.what());
  } catch (...) {
    if (etat.signaler) etat.signaler("❌ " + t.quoi + ": erreur inconnue");
  }
}

// A worker takes tasks until the queue is empty, then ends.
void travailler(const std::shared_ptr<EtatLanceur>& etat) {
  for (;;) {
    Tache t;
    {
      std::lock_guard verrou(etat->verrou);
      if (etat->file.empty()) {
        --etat->actifs;
        return;
      }
      t = std::move(etat->file.front());
      etat->file.pop_front();
    }
    executer(*etat, t);
  }
}

}  // namespace

Lanceur::Lanceur(std::size_t max_simultanes, Signaler signaler) : etat_(std::make_shared<EtatLanceur>()) {
  etat_->max_simultanes = max_simultanes == 0 ? 1 : max_simultanes;
  etat_->signaler = std::move(signaler);
}

void Lanceur::lancer(std::string quoi, std::function<void()> tache) {
  std::unique_lock verrou(etat_->verrou);
  etat_->file.push_back(Tache{std::move(quoi), std::move(tache)});
  if (etat_->actifs >= etat_->max_simultanes) return;  // a running worker takes it
  ++etat_->actifs;
  verrou.unlock();
  try {
    std::thread([etat = etat_] { travailler(etat); }).detach();
  } catch (const std::exception& e) {
    verrou.lock();
    --etat_->actifs;
    // With no worker left the task would wait for ever: drop it, said aloud.
    std::string perdue;
    if (etat_->actifs == 0 && !etat_->file.empty()) {
      perdue = etat_->file.back().quoi;
      etat_->file.pop_back();
    }
    verrou.unlock();
    if (etat_->signaler)
      etat_->signaler((perdue.empty() ? std::string() : perdue + ": ") +
                      "tâche de fond impossible: " + e.what());
  }
}

Lanceur& lanceur_de_fond() {
  // Replies, a voice capture, a search and a sign-in may all be in flight.
  static Lanceur* const lanceur = new Lanceur(8, [](const std::string& ligne) { console_ligne(ligne); });
  return *lanceur;
}

}  // namespace nerio::app
