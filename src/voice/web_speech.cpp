#include "voice/web_speech.h"

#include <nlohmann/json.hpp>

#include "core/json_file.h"
#include "core/text.h"
#include "net/http.h"
#include "voice/flac.h"

namespace nerio {

std::string base64(std::string_view octets) {
  static constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((octets.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= octets.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(octets[i]) << 16) |
                       (static_cast<unsigned char>(octets[i + 1]) << 8) |
                       static_cast<unsigned char>(octets[i + 2]);
    out.push_back(ALPHABET[(v >> 18) & 63]);
    out.push_back(ALPHABET[(v >> 12) & 63]);
    out.push_back(ALPHABET[(v >> 6) & 63]);
    out.push_back(ALPHABET[v & 63]);
  }
  const std::size_t reste = octets.size() - i;
  if (reste > 0) {
    unsigned v = static_cast<unsigned char>(octets[i]) << 16;
    if (reste == 2) v |= static_cast<unsigned char>(octets[i + 1]) << 8;
    out.push_back(ALPHABET[(v >> 18) & 63]);
    out.push_back(ALPHABET[(v >> 12) & 63]);
    out.push_back(reste == 2 ? ALPHABET[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::string corps_reconnaissance(std::span<const std::int16_t> phrase, int frequence,
                                 std::string_view locale) {
  std::string encodage = "FLAC";
  std::string audio;
  if (auto flac = encoder_flac(phrase, frequence)) {
    audio = std::move(*flac);
  } else {
    encodage = "LINEAR16";
    audio.reserve(phrase.size() * 2);
    for (std::int16_t e : phrase) {
      const auto u = static_cast<std::uint16_t>(e);
      audio.push_back(static_cast<char>(u & 0xFF));
      audio.push_back(static_cast<char>(u >> 8));
    }
  }
  nlohmann::ordered_json corps;
  corps["config"]["encoding"] = encodage;
  corps["config"]["sampleRateHertz"] = frequence;
  corps["config"]["languageCode"] = std::string(locale);
  corps["audio"]["content"] = base64(audio);
  return corps.dump();
}

std::optional<std::string> transcription_depuis_reponse(std::string_view corps) {
  const auto json = analyser_json<nlohmann::json>(corps);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  const auto resultats = json.find("results");
  if (resultats == json.end() || !resultats->is_array() || resultats->empty()) return std::nullopt;
  const auto& premier = (*resultats)[0];
  if (!premier.is_object()) return std::nullopt;
  const auto alternatives = premier.find("alternatives");
  if (alternatives == premier.end() || !alternatives->is_array() || alternatives->empty())
    return std::nullopt;
  const auto& meilleure = (*alternatives)[0];
  if (!meilleure.is_object()) return std::nullopt;
  const auto transcription = meilleure.find("transcript");
  if (transcription == meilleure.end() || !transcription->is_string()) return std::nullopt;
  std::string t = text::sans_blancs(transcription->get<std::string>());
  if (t.empty()) return std::nullopt;
  return t;
}

std::optional<std::string> reconnaitre_phrase(std::span<const std::int16_t> phrase, int frequence,
                                              std::string_view locale, const OptionsReconnaissance& options) {
  if (options.api_key.empty() || options.url.empty()) return std::nullopt;
  net::Requete requete;
  requete.methode = "POST";
  // The key goes in a header rather than the address, which proxies and
  // servers write to their logs.
  requete.url = options.url;
  requete.entetes = {{"Content-Type", "application/json; charset=utf-8"},
                     {"X-Goog-Api-Key", options.api_key}};
  requete.corps = corps_reconnaissance(phrase, frequence, locale);
  requete.delai_connexion = options.delai_connexion;
  requete.delai_donnees = options.delai_donnees;
  requete.delai_total = options.delai_total;
  requete.corps_max = options.corps_max;
  const net::Reponse reponse = net::envoyer(requete);
  if (reponse.issue != net::Issue::Statut || reponse.statut != 200) return std::nullopt;
  return transcription_depuis_reponse(reponse.corps);
}

}  // namespace nerio
