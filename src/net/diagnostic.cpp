#include "net/diagnostic.h"

#include <nlohmann/json.hpp>

#include "core/json_file.h"
#include "core/text.h"

namespace nerio::net {

namespace {
constexpr std::size_t EXTRAIT = 80;  // of an unexpected body, in code points
}

std::string raison_echec(const std::string& erreur) {
  const auto dans = [&](std::string_view mot) { return erreur.find(mot) != std::string::npos; };
  if (dans("Couldn't connect") || dans("Failed to connect") || dans("Connection refused"))
    return "connexion refusée (rien n'écoute à cette adresse)";
  if (dans("resolve")) return "nom d'hôte introuvable";
  if (dans("SSL") || dans("certificate") || dans("TLS"))
    return "échec de la connexion chiffrée (" + text::sans_blancs(erreur) + ")";
  return text::sans_blancs(erreur);
}

std::string extrait_corps(std::string_view corps) {
  // The server's words, shown in a label: no control or bidi override acts.
  std::string t = text::pour_affichage(text::sans_blancs(corps));
  for (char& c : t) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  if (t.empty()) return "(corps vide)";
  const bool long_ = text::longueur(t) > EXTRAIT;
  return "« " + text::couper(t, EXTRAIT) + (long_ ? "…" : "") + " »";
}

std::string en_secondes(std::chrono::milliseconds d) {
  if (d < std::chrono::seconds(1)) return std::to_string(d.count()) + " ms";
  return std::to_string((d.count() + 500) / 1000) + " s";
}

std::optional<std::string> message_erreur_openai(std::string_view corps) {
  const auto j = analyser_json<nlohmann::json>(corps);
  if (!j.is_object()) return std::nullopt;
  const auto e = j.find("error");
  if (e == j.end()) return std::nullopt;
  if (e->is_string()) return e->get<std::string>();
  if (e->is_object()) {
    const auto m = e->find("message");
    if (m != e->end() && m->is_string()) return m->get<std::string>();
    return std::string("erreur sans message");
  }
  return std::nullopt;
}

}  // namespace nerio::net
