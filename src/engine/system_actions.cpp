#include "engine/system_actions.h"

#include "platform/browser.h"
#include "platform/processes.h"

namespace nerio {

namespace {
class ActionsPlateforme final : public ActionsSysteme {
 public:
  platform::Ouverture ouvrir_url(const std::string& url) override { return platform::ouvrir_url(url); }
  void fermer_navigateur() override { platform::fermer_navigateur(); }
};
}  // namespace

ActionsSysteme& actions_plateforme() {
  static auto* actions = new ActionsPlateforme;  // outlives main for detached threads
  return *actions;
}

}  // namespace nerio
