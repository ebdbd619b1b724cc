#pragma once
// What answered a reply, and how long it took: a rule (its number and the
// trigger word found), the built-in table (its key), the model (its name,
// the time to its first piece and in all), or a ready-made text.
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/knowledge.h"

namespace nerio {

// The detail of the stock answer given when no AI service is set up at all
// (neither a key nor a server of one's own).
inline constexpr std::string_view DETAIL_IA_NON_CONNECTEE = "IA non connectée";

struct SourceReponse {
  enum class Genre { Regle, Table, Modele, ToutFait, Minuteurs };
  Genre genre = Genre::ToutFait;
  int regle = 0;                           // the rule that took the message, 0 for none
  std::string declencheur;                 // the trigger word of that rule, as the rule holds it
  std::string cle;                         // Table: the entry's key
  std::optional<PasseConnaissance> passe;  // Table: the pass that found it
  std::string modele;                      // Modele: the model asked
  // ToutFait: why ("IA non connectée", "garde"...), may be empty. Table: why
  // an entry that was not sure answered (the model could not).
  std::string detail;
  std::optional<std::chrono::milliseconds> premier_morceau;  // Modele
  std::chrono::milliseconds total{0};                        // from the message to the reply
};

// The reply came without asking a model because none is set up.
inline bool ia_non_connectee(const SourceReponse& s) {
  return s.genre == SourceReponse::Genre::ToutFait && s.detail == DETAIL_IA_NON_CONNECTEE;
}

struct Reponse {
  std::string texte;
  SourceReponse source;
};

// The grey line under the bubble, in French, for example
// "Source : règle 6 « heure » · 2 ms",
// "Source : table « lune », phrase entière · 1 ms" or
// "Source : modèle mimo-v2.5 · premier morceau 420 ms · total 1 830 ms".
std::string ligne_source(const SourceReponse& s);

// For neria-cli --json: {"genre":"regle","regle":6,"declencheur":"heure"},
// {"genre":"table","cle":...,"passe":"alias"|"identite"|"phrase"|"mots"},
// {"genre":"modele","modele":...,
// "premier_morceau_ms":...}, {"genre":"tout_fait","detail":...}.
nlohmann::ordered_json source_en_json(const SourceReponse& s);

// "alias", "identite", "phrase", "mots": the pass as --json names it.
std::string_view nom_de_passe(PasseConnaissance p);

}  // namespace nerio
