#include "cli/aide.h"

#include <algorithm>
#include <string_view>
#include <variant>

#include "cli/options.h"
#include "core/path_text.h"
#include "core/langues.h"
#include "core/reglages_permis.h"
#include "core/settings.h"

namespace nerio::cli {

namespace {

// The values the window's controls give each key; the type says the rest.
std::string valeurs(const DefinitionReglage& d) {
  const std::string_view cle = d.cle;
  if (cle == "volume" || cle == "ia_creativite") return "réel de 0 à 1";
  if (cle == "vitesse") return "entier de 100 à 250 (mots par minute)";
  if (cle == "langue") {
    std::string codes;
    for (const auto& l : LANGUES) codes += (codes.empty() ? "" : ", ") + std::string(l.code);
    return codes;
  }
  const auto liste = [](const auto& permis) {
    std::string t;
    for (std::string_view v : permis) t += (t.empty() ? "" : ", ") + std::string(v);
    return t;
  };
  if (cle == "reconnaissance") return liste(MODES_RECONNAISSANCE);
  if (cle == "voix_moteur") return liste(MOTEURS_VOIX);
  if (cle == "reconnaissance_modele") return "modèle du service, ou tiny, base, small, un fichier (intégrée)";
  if (cle == "dossier_application" || cle == "dossier_sauvegarde") return "dossier (vide: celui du système)";
  if (std::holds_alternative<bool>(d.defaut)) return "true ou false";
  if (std::holds_alternative<double>(d.defaut)) return "réel";
  if (std::holds_alternative<long long>(d.defaut)) return "entier";
  return "texte";
}

}  // namespace

std::string texte_aide() {
  std::string t = USAGE;
  t += "\nMinuteurs et rappels, par message (-m ou chat) : « minuteur de 5 minutes »,\n"
       "« rappelle-moi demain à 9 h de payer le loyer », « mes rappels », « annule le rappel de maman ».\n"
       "neria-cli les pose, les liste et les annule sans les attendre : la fenêtre les annonce.\n";
  t += "\nRéglages de --set (valeurs acceptées, [défaut]):\n";
  const Valeur defauts = config_par_defaut();
  // One column for every value, two spaces past the longest key.
  std::size_t colonne = 0;
  for (const DefinitionReglage& d : REGLAGES) colonne = std::max(colonne, std::string_view(d.cle).size() + 4);
  for (const DefinitionReglage& d : REGLAGES) {
    std::string ligne = "  " + std::string(d.cle);
    ligne.append(colonne - ligne.size(), ' ');
    t += ligne + valeurs(d) + " [" + valeur_en_clair(defauts.at(std::string(d.cle))) + "]\n";
  }
  return t;
}

std::string emplacement_des_cles(const AppPaths& chemins) {
  // The folders of this very program (source tree or installed), so the
  // text is right wherever it runs; nothing is created to print it.
  return "\nClés (MIMO_API_KEY, GOOGLE_SPEECH_API_KEY...), lues dans l'environnement puis dans:\n  " +
         utf8(chemins.env_file) + "\nClient OAuth de la connexion Google:\n  " +
         utf8(chemins.private_dir / "google_oauth_client.json") + "\n";
}

}  // namespace nerio::cli
