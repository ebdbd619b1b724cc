#pragma once
// Client of Google's Cloud Speech-to-Text REST interface (speech:recognize).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "net/delais.h"

namespace nerio {

// A transcript of one short phrase is well under a kilobyte.
inline constexpr std::size_t CORPS_MAX_RECONNAISSANCE = std::size_t{256} << 10;

struct OptionsReconnaissance {
  std::string api_key;
  std::string url = "https://speech.googleapis.com/v1/speech:recognize";
  std::chrono::milliseconds delai_connexion{10000};
  std::chrono::milliseconds delai_donnees{15000};
  std::chrono::milliseconds delai_total = net::DELAI_TOTAL_PAROLE;
  std::size_t corps_max = CORPS_MAX_RECONNAISSANCE;  // a longer answer recognises nothing
};

// The request body: FLAC audio (LINEAR16 when FLAC encoding fails), base64.
std::string corps_reconnaissance(std::span<const std::int16_t> phrase, int frequence,
                                 std::string_view locale);
// The best transcript of a speech:recognize answer; nothing when it has none.
std::optional<std::string> transcription_depuis_reponse(std::string_view corps);

// Nothing on any failure: no key, service unreachable or refusing, nothing
// recognised. The key travels only in the request.
std::optional<std::string> reconnaitre_phrase(std::span<const std::int16_t> phrase, int frequence,
                                              std::string_view locale, const OptionsReconnaissance& options);

std::string base64(std::string_view octets);

}  // namespace nerio
