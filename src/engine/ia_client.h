#pragma once
// The remote language model, over an OpenAI-style chat-completions interface:
// one question in, the first choice's text out, or a fixed French text.
#include <chrono>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "net/delais.h"

#include "core/settings.h"
#include "engine/flux_chat.h"

namespace nerio {

inline constexpr std::string_view API_BASE_PAR_DEFAUT = "https://api.xiaomimimo.com/v1";
inline constexpr std::string_view MODELE_IA = "mimo-v2.5";
inline constexpr std::string_view TEXTE_IA_NON_CONNECTEE =
    "🔐 L'IA doit être connectée par le propriétaire du service.";
inline constexpr std::string_view TEXTE_IA_INJOIGNABLE =
    "Je n'arrive pas à joindre mon cerveau IA pour le moment. Vérifie Internet puis réessaie.";
extern const std::string_view PROMPT_SYSTEME;
// An answer of 500 tokens is a few kilobytes; anything past this is not one.
inline constexpr std::size_t CORPS_MAX_IA = std::size_t{4} << 20;

// The server a call goes to, as it stands at that call.
struct ParametresIa {
  std::string adresse = std::string(API_BASE_PAR_DEFAUT);  // up to "/v1"
  std::string modele = std::string(MODELE_IA);
  std::string cle;  // empty: no Authorization header at all
};

// No key, and the address is still the service that needs one: nothing has
// been set up, so no request is worth making.
bool ni_cle_ni_serveur(const ParametresIa& p, std::string_view adresse_mimo = API_BASE_PAR_DEFAUT);

// Content-Type, and "Authorization: Bearer" only when there is a key: a local
// server needs none, and an empty bearer is refused by some.
std::vector<std::pair<std::string, std::string>> entetes_ia(std::string_view cle);

// One call's outcome with what the reply's source line needs.
struct ReponseIa {
  std::optional<std::string> texte;                          // as appeler_ia returns it
  bool du_modele = false;                                    // false: one of the two fixed texts
  std::string modele;                                        // the model asked
  std::optional<std::chrono::milliseconds> premier_morceau;  // until the first piece (or the whole answer)
  std::chrono::milliseconds total{0};
};

// The content of a whole chat-completions answer (choices[0].message.content):
// `lu` false when the body is not one; `contenu` empty for a null content.
struct ContenuChat {
  bool lu = false;
  std::optional<std::string> contenu;
};
ContenuChat contenu_depuis_reponse(std::string_view corps);

// The answer's length the settings ask for (reponse_longueur): "courte" 200
// tokens, "normale" 500, "longue" 1 000; any other value counts as "normale".
long long jetons_pour_longueur(std::string_view longueur);

class IaClient {
 public:
  struct Options {
    std::string api_key;
    std::string api_base = std::string(API_BASE_PAR_DEFAUT);
    std::chrono::milliseconds premier_delai{12000};
    std::chrono::milliseconds second_delai{15000};                       // used only after a first time-out
    std::chrono::milliseconds delai_total = net::DELAI_TOTAL_CHAT;       // the whole reply, both attempts
    std::chrono::milliseconds delai_total_flux = net::DELAI_TOTAL_FLUX;  // each streamed attempt
    std::size_t corps_max = CORPS_MAX_IA;                                // a longer answer fails the attempt
    std::string modele = std::string(MODELE_IA);
    // The service that needs a key: without one, no request goes there.
    std::string adresse_mimo = std::string(API_BASE_PAR_DEFAUT);
    // Read at each call when set, in place of api_base, modele and api_key,
    // so a change on the settings page counts from the next message on.
    std::function<ParametresIa()> parametres;
  };

  // Reads ia_creativite at each call; the settings record must outlive the client.
  IaClient(Options options, const Settings& settings);

  // The answer, std::nullopt when the service sent null, or one of the two
  // fixed texts. Blocks for the whole exchange; never throws.
  std::optional<std::string> appeler_ia(std::string_view question) const;
  // With reponse_progressive on, asks for a stream and hands each piece of
  // the answer to `ecouteur` as it arrives, on the calling thread; the result
  // is then the pieces joined. A stream broken after its first piece ends the
  // answer there (with a console line saying why); before it, the attempt
  // fails as a whole answer would. Off, this is the call above.
  std::optional<std::string> appeler_ia(std::string_view question, const EcouteurIa& ecouteur) const;
  // The same call, with its model and times.
  ReponseIa demander(std::string_view question, const EcouteurIa& ecouteur = {}) const;

  // The exact request body: plain ASCII JSON, members in a fixed order;
  // `flux` adds "stream": true at the end.
  static std::string corps_requete(std::string_view question, double temperature, bool flux = false,
                                   std::string_view modele = MODELE_IA, long long max_tokens = 500);

 private:
  Options options_;
  const Settings& settings_;
};

}  // namespace nerio
