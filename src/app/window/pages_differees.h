#pragma once
// Pages built later than the window: just after its first frame, one per turn
// of the event loop, or at once when one is shown or used before that.
#include <QString>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

namespace nerio::app {

class PagesDifferees {
 public:
  using Fabrique = std::function<QWidget*()>;
  // Called with each page as soon as it is built (to register it).
  using Enregistrer = std::function<void(const QString&, QWidget*)>;

  explicit PagesDifferees(Enregistrer enregistrer) : enregistrer_(std::move(enregistrer)) {}

  // Pages are built in the order they were added.
  void ajouter(const QString& id, Fabrique fabrique) { attente_.emplace_back(id, std::move(fabrique)); }

  // Builds `id` if it is still waiting; a page asked for while it is being
  // built (its own factory using it) is not built twice.
  void construire(const QString& id) {
    for (auto it = attente_.begin(); it != attente_.end(); ++it) {
      if (it->first == id) {
        construire_a(it);
        return;
      }
    }
  }
  // Builds the first waiting page; false when none is left.
  bool construire_suivante() {
    if (attente_.empty()) return false;
    construire_a(attente_.begin());
    return true;
  }
  void construire_toutes() {
    while (construire_suivante()) {
    }
  }

 private:
  using Iterateur = std::vector<std::pair<QString, Fabrique>>::iterator;
  void construire_a(Iterateur it) {
    auto [id, fabrique] = std::move(*it);
    attente_.erase(it);
    enregistrer_(id, fabrique());
  }

  std::vector<std::pair<QString, Fabrique>> attente_;
  Enregistrer enregistrer_;
};

}  // namespace nerio::app
