#pragma once
// The reply bench once more with a settings record, so that a test can turn
// comprehension_precise on and off, and a model that answers (or not) as the
// test chooses.
#include <optional>
#include <string>
#include <string_view>

#include "core/settings.h"
#include "engine/ia_client.h"
#include "engine/minuteurs.h"
#include "reply_bench.h"

namespace nerio {

inline const char* const REPONSE_DU_MODELE = "Réponse du modèle";

struct BancPrecis : Banc {
  Settings settings{dir / "data" / "config.json"};
  // What the model says: its answer, or one of the client's fixed texts.
  std::optional<std::string> modele = REPONSE_DU_MODELE;
  MagasinMinuteurs minuteurs{dir / "data" / "minuteurs.json"};
  ReplyEngine lecteur{ReplyEngine::Dependances{limiter,
                                               journal,
                                               restaurants,
                                               [this](std::string_view q) {
                                                 questions_ia.emplace_back(q);
                                                 return modele;
                                               },
                                               actions,
                                               dir / "data" / "notes.txt",
                                               dossiers,
                                               {},
                                               {},
                                               &settings,
                                               &minuteurs}};

  explicit BancPrecis(bool precise = true) {
    if (precise) settings.modifier_config("comprehension_precise", true);
  }
  Reponse demander(const std::string& m) {
    maintenant += 61;
    return lecteur.repondre_avec_source(m);
  }
  std::string dire(const std::string& m) { return demander(m).texte; }
  void sans_modele() { modele = std::string(TEXTE_IA_NON_CONNECTEE); }
  void modele_injoignable() { modele = std::string(TEXTE_IA_INJOIGNABLE); }
};

}  // namespace nerio
