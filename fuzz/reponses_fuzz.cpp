// Any bytes as the body of each outside service's answer: the whole chat
// answer, the speech transcript, the repository search and the token
// endpoint. Each reader gives its value or refuses; none crashes, and what
// it keeps is bounded by what it was given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "auth/erreur.h"
#include "auth/google_client.h"
#include "engine/ia_client.h"
#include "services/code_search.h"
#include "voice/web_speech.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string corps(reinterpret_cast<const char*>(data), size);

  const auto chat = nerio::contenu_depuis_reponse(corps);
  if (!chat.lu && chat.contenu) std::abort();
  if (chat.contenu && chat.contenu->size() > corps.size()) std::abort();

  if (const auto t = nerio::transcription_depuis_reponse(corps); t && t->size() > corps.size()) std::abort();

  const auto depots = nerio::resultats_depuis_reponse(corps, 5);
  if (depots.size() > 5) std::abort();
  for (const auto& d : depots) (void)nerio::verifier_securite(d);

  const nerio::auth::ClientGoogle client{"id", "secret", "https://accounts.example/auth",
                                         "https://oauth2.example/token"};
  try {
    const auto credential = nerio::auth::credential_depuis_reponse(client, corps);
    if (!credential.at("token").is_string()) std::abort();
    (void)credential.dump();
  } catch (const nerio::auth::ErreurConnexion&) {
    // refused: the reason is the value
  }
  return 0;
}
