#pragma once
// A window over the real core whose AI client talks to a local chat peer,
// with or without replies that stream in (reponse_progressive).
#include "fenetre.h"
#include "peers/chat_peer.h"
#include "testkit/env.h"
#include "testkit/noyau_branche.h"

namespace nerio::test {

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
    brancher_reponses(s, *noyau);
    return s;
  }
};

}  // namespace nerio::test
