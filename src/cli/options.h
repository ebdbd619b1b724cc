#pragma once
// Command-line options of neria-cli.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/settings.h"

namespace nerio::cli {

struct Options {
  std::optional<std::string> message;                     // -m
  bool json = false;                                      // --json
  std::optional<std::pair<std::string, Valeur>> reglage;  // --set cle=valeur, checked
  bool parler = false;                                    // --speak
  bool ecouter = false;                                   // --listen
  bool enregistrer_cle = false;                           // --set-key
  bool aide = false;
  bool version = false;  // --version
};

struct Analyse {
  Options options;
  std::string erreur;         // empty when the arguments are valid
  bool montrer_usage = true;  // false when only a value was refused
  std::string avertissement;  // one line for standard error, or empty
};

Analyse analyser(const std::vector<std::string>& args);

inline constexpr const char* USAGE =
    "Usage: neria-cli [options]\n"
    "  (aucune option)     chat interactif\n"
    "  -m \"message\"        répond à un message et quitte\n"
    "  --json              un message par ligne en entrée, un objet {\"reply\": ...} par ligne en sortie\n"
    "  --set cle=valeur    change un réglage (valeur lue comme littéral JSON, sinon texte)\n"
    "  --speak             lit chaque réponse à voix haute\n"
    "  --listen            écoute le micro 5 secondes et répond à ce qui a été dit\n"
    "  --set-key           enregistre la clé du modèle lue sur l'entrée standard (comme la page Paramètres)\n"
    "  --version           affiche la version et quitte\n";

}  // namespace nerio::cli
