#pragma once
// The real core behind a window built by a test or a benchmark: system
// actions that open nothing, and the reply services wired to the engine.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/window/services.h"
#include "engine/startup.h"
#include "engine/system_actions.h"

namespace nerio::test {

class SansActions : public ActionsSysteme {
 public:
  platform::Ouverture ouvrir_url(const std::string&) override { return {true, {}}; }
  void fermer_navigateur() override {}
};

// Whole replies and replies in pieces, both from `noyau`'s engine.
inline void brancher_reponses(ServicesNerio& s, Noyau& noyau) {
  s.settings = &noyau.settings;
  s.repondre = [m = &noyau.moteur](const std::string& t) -> std::optional<std::string> {
    return m->repondre(t);
  };
  s.repondre_progressif = [m = &noyau.moteur](
                              const std::string& t,
                              const std::function<void(std::string_view)>& e) -> std::optional<std::string> {
    return m->repondre(t, e);
  };
}

}  // namespace nerio::test
