#pragma once
// The actions on the computer that the reply rules take. The program uses the
// platform's; tests put a recorder in their place.
#include <string>

#include "platform/ouverture.h"

namespace nerio {

class ActionsSysteme {
 public:
  virtual ~ActionsSysteme() = default;
  // Opens the address in the default browser; may wait a moment for the
  // opener to report a failure.
  virtual platform::Ouverture ouvrir_url(const std::string& url) = 0;
  // Ends every process of the browser and waits for that; throws when the
  // command cannot be started.
  virtual void fermer_navigateur() = 0;
};

// The real actions, through src/platform (never destroyed).
ActionsSysteme& actions_plateforme();

}  // namespace nerio
