#pragma once
// Every setting the program knows: its key, its type (that of its default) and
// its default, in the order "config.json" lists them. Readers name a setting
// through `reglage<T>(cle)`, which the compiler checks against this table.
#include <array>
#include <cstddef>
#include <string_view>
#include <variant>

namespace nerio {

using Defaut = std::variant<bool, double, long long, std::string_view>;

struct DefinitionReglage {
  std::string_view cle;
  Defaut defaut;
};

inline constexpr std::array<DefinitionReglage, 38> REGLAGES{{
    {"voix_active", true},
    {"volume", 0.95},
    {"vitesse", 158LL},
    {"langue", std::string_view("fr")},
    {"ecoute_auto", true},
    {"mot_activation", std::string_view("yo nerio")},
    {"ia_creativite", 0.7},
    {"reponse_longueur", std::string_view("normale")},
    {"sefa_actif", true},
    {"dravo_actif", true},
    {"ivrel_actif", true},
    {"github_on", true},
    {"verif_securite", true},
    {"scan_auto", true},
    {"scan_demarrage", true},
    {"notes_auto_save", true},
    {"mode_sombre", true},
    {"animations", true},
    {"neon", true},
    // Added later than the others, so it goes last: the order of a file
    // written before it existed does not move.
    {"reponse_progressive", false},
    // The global push-to-talk key as "Ctrl+Alt+Espace"; empty: none.
    {"raccourci_micro", std::string_view("Ctrl+Alt+Espace")},
    // Closing the window leaves Neria in the tray instead of quitting.
    {"fermer_dans_la_zone", false},
    // The folders that "sauvegarde" copies from and into; empty stands for the
    // platform's own (see dossiers_sauvegarde_par_defaut).
    {"dossier_application", std::string_view("")},
    {"dossier_sauvegarde", std::string_view("")},
    {"suivre_le_fil", false},
    {"dates_francaises", false},
    // The model server chosen on the settings page; the environment and .env
    // take precedence over both.
    {"ia_adresse", std::string_view("https://api.xiaomimimo.com/v1")},
    {"ia_modele", std::string_view("mimo-v2.5")},
    // A small grey line under each reply: what answered, and how fast.
    {"afficher_source", false},
    // Rules and the built-in table understand what a message means (whole
    // words, actions only when asked for) instead of matching its letters.
    {"comprehension_precise", false},
    // The sign-in dialog opens at start while no sign-in is stored.
    {"proposer_connexion", true},
    // Who turns speech into text: Google's service, an OpenAI-style audio
    // service (reconnaissance_adresse), or the built-in offline engine.
    {"reconnaissance", std::string_view("google")},
    {"reconnaissance_adresse", std::string_view("http://127.0.0.1:8080/v1")},
    // The service's model, or the built-in engine's ("tiny", "base", "small"
    // or the path of a model file); empty: the default of each.
    {"reconnaissance_modele", std::string_view("")},
    // Who speaks the replies: the system's voice or an OpenAI-style speech
    // service (voix_adresse, voix_modele, voix_nom).
    {"voix_moteur", std::string_view("systeme")},
    {"voix_adresse", std::string_view("http://127.0.0.1:8880/v1")},
    {"voix_modele", std::string_view("kokoro")},
    {"voix_nom", std::string_view("ff_siwis")},
}};

// Position of `cle` in the table, or the table's size when it is not there.
constexpr std::size_t indice_reglage(std::string_view cle) {
  std::size_t i = 0;
  while (i < REGLAGES.size() && REGLAGES[i].cle != cle) ++i;
  return i;
}

// A setting of type T: a row of the table, found when the program is built.
template <class T>
struct Reglage {
  std::size_t indice;
  constexpr std::string_view cle() const { return REGLAGES[indice].cle; }
  constexpr T defaut() const { return std::get<T>(REGLAGES[indice].defaut); }
};

// Does not compile for a key outside the table or a type other than its own.
template <class T>
consteval Reglage<T> reglage(std::string_view cle) {
  const std::size_t i = indice_reglage(cle);
  if (i == REGLAGES.size()) throw "clé absente de REGLAGES";
  if (!std::holds_alternative<T>(REGLAGES[i].defaut)) throw "type autre que celui de REGLAGES";
  return Reglage<T>{i};
}

}  // namespace nerio
