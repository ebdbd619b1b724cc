#pragma once
// The settings page's two questions to a model server: does it answer
// ("Tester la connexion"), and which models does it offer (GET /models).
// Both block for at most their deadline: call them off the UI thread.
#include <chrono>
#include <string>
#include <vector>

#include "engine/ia_client.h"

namespace nerio {

struct VerdictConnexion {
  enum class Genre {
    Connecte,     // a chat-completions answer came back
    CleRefusee,   // 401 or 403
    Injoignable,  // no connection, no answer in time
    PasOpenAi,    // something answered, but not this protocol
    Erreur,       // an OpenAI-style error for another reason (unknown model...)
    CleEnClair,   // not asked: the key would have crossed the network in clear
  };
  Genre genre = Genre::Injoignable;
  std::string texte;  // the French verdict shown under the button
  std::chrono::milliseconds duree{0};
};

inline constexpr std::chrono::milliseconds DELAI_TEST_CONNEXION{8000};

// One chat-completions request of one token to the configured model. The
// deadline bounds the whole exchange, not only each silence.
VerdictConnexion tester_connexion(const ParametresIa& p,
                                  std::chrono::milliseconds delai = DELAI_TEST_CONNEXION);

// The ids of GET <adresse>/models ({"data":[{"id":...}]}), in the server's
// order; empty when it does not answer that way.
std::vector<std::string> lister_modeles(const ParametresIa& p,
                                        std::chrono::milliseconds delai = std::chrono::milliseconds(5000));

}  // namespace nerio
