#include "net/origine.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>

namespace nerio::net {

namespace {

struct LibererUrl {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

std::optional<std::string> partie(CURLU* u, CURLUPart quoi, unsigned int drapeaux = 0) {
  char* valeur = nullptr;
  if (curl_url_get(u, quoi, &valeur, drapeaux) != CURLUE_OK || valeur == nullptr) return std::nullopt;
  std::string t(valeur);
  curl_free(valeur);
  return t;
}

std::string minuscules(std::string t) {
  std::transform(t.begin(), t.end(), t.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return t;
}

// Four decimal parts, the first 127 (libcurl writes 127.1 out as 127.0.0.1).
bool ipv4_de_boucle(std::string_view h) {
  std::array<int, 4> parts{};
  std::size_t n = 0;
  while (n < parts.size()) {
    int v = -1;
    const auto [fin, err] = std::from_chars(h.data(), h.data() + h.size(), v);
    if (err != std::errc() || fin == h.data() || v < 0 || v > 255) return false;
    parts[n++] = v;
    h.remove_prefix(static_cast<std::size_t>(fin - h.data()));
    if (n == parts.size()) break;
    if (h.empty() || h.front() != '.') return false;
    h.remove_prefix(1);
  }
  return h.empty() && parts[0] == 127;
}

}  // namespace

std::string Origine::texte() const {
  return schema + "://" + hote + ":" + std::to_string(port);
}

std::optional<Origine> origine_de(std::string_view adresse) {
  std::unique_ptr<CURLU, LibererUrl> u(curl_url());
  if (!u) return std::nullopt;
  const std::string texte(adresse);
  if (curl_url_set(u.get(), CURLUPART_URL, texte.c_str(), 0) != CURLUE_OK) return std::nullopt;
  Origine o;
  auto schema = partie(u.get(), CURLUPART_SCHEME);
  auto hote = partie(u.get(), CURLUPART_HOST);
  auto port = partie(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!schema || !hote || !port) return std::nullopt;
  o.schema = minuscules(*schema);
  if (o.schema != "http" && o.schema != "https") return std::nullopt;
  o.hote = minuscules(*hote);
  const auto [fin, err] = std::from_chars(port->data(), port->data() + port->size(), o.port);
  if (err != std::errc() || fin != port->data() + port->size()) return std::nullopt;
  return o;
}

bool boucle_locale(const Origine& o) {
  return o.hote == "localhost" || o.hote == "[::1]" || ipv4_de_boucle(o.hote);
}

std::string refus_cle_en_clair(std::string_view adresse) {
  const auto o = origine_de(adresse);
  if (!o) return "une clé ne part jamais vers une adresse illisible";
  if (o->schema == "https" || boucle_locale(*o)) return {};
  return "une clé ne part jamais en clair vers " + o->schema + "://" + o->hote + ":" +
         std::to_string(o->port) + " (https, ou un serveur sur cette machine, seulement)";
}

}  // namespace nerio::net
