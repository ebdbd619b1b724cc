#pragma once
// A window over the real core whose AI client talks to a local chat peer,
// with or without replies that stream in (reponse_progressive).
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/startup.h"
#include "engine/system_actions.h"
#include "fenetre.h"
#include "peers/chat_peer.h"
#include "testkit/env.h"

namespace nerio::test {

class SansActions : public ActionsSysteme {
 public:
  platform::Ouverture ouvrir_url(const std::string&) override { return {true, {}}; }
  void fermer_navigateur() override {}
};

struct BancIa {
  peers::ChatPeer* peer = new peers::ChatPeer;  // never destroyed: a detached thread may still ask it
  Bac bac;
  SansActions& actions = *new SansActions;  // never destroyed: a late reply thread may call it
  Noyau* noyau = nullptr;

  explicit BancIa(bool progressive) {
    VariableEnv cle("MIMO_API_KEY", "sk-essai");
    VariableEnv base("MIMO_API_BASE", peer->base());
    noyau = new Noyau(Noyau::Options{bac.chemins, &actions});  // never destroyed either
    noyau->settings.modifier_config("reponse_progressive", progressive);
  }

  ServicesNerio services() {
    ServicesNerio s = bac.services();
    s.settings = &noyau->settings;
    s.repondre = [m = &noyau->moteur](const std::string& t) -> std::optional<std::string> {
      return m->repondre(t);
    };
    s.repondre_progressif =
        [m = &noyau->moteur](const std::string& t,
                             const std::function<void(std::string_view)>& e) -> std::optional<std::string> {
      return m->repondre(t, e);
    };
    return s;
  }
};

}  // namespace nerio::test
