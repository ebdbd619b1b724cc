#pragma once
// The pieces of a verdict about a server, said in French: why an exchange
// failed, a short quote of an unexpected body, an OpenAI-style error message.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace nerio::net {

// The common failures of the HTTP layer said in French; anything else as it gave it.
std::string raison_echec(const std::string& erreur);
// The body's first 80 code points, white space squeezed, controls and bidi
// controls written out, between « »; "(corps vide)".
std::string extrait_corps(std::string_view corps);
// "350 ms" under a second, "8 s" above.
std::string en_secondes(std::chrono::milliseconds d);
// The message of an OpenAI-style error body ({"error":{"message":...}} or
// {"error":"..."}), if the body is one.
std::optional<std::string> message_erreur_openai(std::string_view corps);

}  // namespace nerio::net
