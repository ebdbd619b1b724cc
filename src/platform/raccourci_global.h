#pragma once
// A key combination heard anywhere in the session, held or let go: an X key
// grab on the root window, or a Windows hot key with a low-level keyboard
// hook for its release. Where neither can work (Wayland, no X server) it
// says why and does nothing.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/raccourci.h"

namespace nerio::platform {

enum class EtatRaccourci {
  actif,         // the combination is heard
  aucun,         // none asked for
  pris,          // another program holds it
  indisponible,  // this session cannot give global keys
};

struct StatutRaccourci {
  EtatRaccourci etat = EtatRaccourci::aucun;
  std::string raison;  // in French, for the settings page; empty when actif or aucun
};

class RaccourciGlobal {
 public:
  // `rappel(true)` once when the combination goes down, `rappel(false)` once
  // when its key comes up; a held key's repeats are not reported. Called on
  // the listener's own thread.
  using Rappel = std::function<void(bool enfonce)>;
  explicit RaccourciGlobal(Rappel rappel);
  ~RaccourciGlobal();
  RaccourciGlobal(const RaccourciGlobal&) = delete;
  RaccourciGlobal& operator=(const RaccourciGlobal&) = delete;

  // Lets go of the previous combination and takes this one (none: nothing).
  StatutRaccourci enregistrer(const std::optional<Combinaison>& combinaison);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The French reason given when another program holds the combination.
std::string raison_prise(const Combinaison& c);

}  // namespace nerio::platform
