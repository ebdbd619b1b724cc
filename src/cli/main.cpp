// neria-cli: the terminal front end over the same core as the window.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/aide.h"
#include "cli/options.h"
#include "core/console.h"
#include "core/path_text.h"
#include "core/phrases.h"
#include "core/plafonds.h"
#include "core/text.h"
#include "core/version.h"
#include "engine/silence.h"
#include "engine/startup.h"
#include "platform/console.h"
#include "platform/secret_store.h"
#include "voice/modeles_whisper.h"
#include "voice/moteur_whisper.h"
#include "voice/speech_input.h"
#include "voice/speech_output.h"

namespace {

using nerio::cli::Options;

const std::string MESSAGE_TROP_LONG = "❌ Message trop long : " + std::to_string(nerio::LONGUEUR_MAX_MESSAGE) +
                                      " caractères au plus, comme dans la fenêtre. Il n'a pas été lu.";

// An absent reply (the guard could not write its log) is reported on the
// console and leaves the message unanswered.
std::optional<std::string> repondre(nerio::Noyau& noyau, const std::string& message,
                                    const nerio::EcouteurIa& ecouteur = {}) {
  try {
    return noyau.moteur.repondre(message, ecouteur);
  } catch (const std::exception& e) {
    nerio::console_ligne(std::string("❌ ") + e.what());
    return std::nullopt;
  }
}

// Prints a reply and, with --speak, hands it to the speech worker.
struct Sortie {
  nerio::SpeechOutput* voix = nullptr;
  void afficher(const std::string& reponse) {
    if (reponse.empty()) return;  // "stop" and the like: nothing to show or say
    // A peer's text never drives the terminal.
    std::cout << nerio::text::pour_affichage(reponse) << "\n" << std::flush;
    if (voix != nullptr) voix->parler(reponse);
  }

  // Answers `message`; a reply that streams in (reponse_progressive) is
  // printed as it arrives and spoken sentence by sentence.
  void repondre_et_afficher(nerio::Noyau& noyau, const std::string& message) {
    if (voix != nullptr && nerio::demande_de_silence(message)) voix->arreter();
    nerio::DecoupeurPhrases phrases;
    bool en_morceaux = false;
    const auto dire = [this](const std::vector<std::string>& liste) {
      if (voix != nullptr)
        for (const auto& p : liste) voix->parler(p);
    };
    const auto r = repondre(noyau, message, [&](std::string_view morceau) {
      en_morceaux = true;
      std::cout << nerio::text::pour_affichage(morceau) << std::flush;
      dire(phrases.ajouter(morceau));
    });
    if (!en_morceaux) {
      if (r) afficher(*r);
      return;
    }
    std::cout << "\n" << std::flush;
    dire(phrases.terminer());
  }
};

// With the built-in recognizer, a model of the three that is not here yet is
// downloaded first, its progress on standard error. False when it cannot be had.
bool preparer_modele(nerio::Noyau& noyau) {
  const auto& s = noyau.settings;
  if (s.lire(nerio::reglage<std::string_view>("reconnaissance")) != "integree") return true;
  const auto m = nerio::modele_whisper(s.lire(nerio::reglage<std::string_view>("reconnaissance_modele")));
  const auto dossier = nerio::dossier_modeles(noyau.chemins.data_dir);
  if (!m || std::filesystem::exists(nerio::fichier_modele(m->nom, dossier))) return true;
  std::cerr << "⬇️ Téléchargement du modèle de reconnaissance « " << m->nom << " » ("
            << nerio::taille_lisible(m->octets_hub) << ") depuis " << nerio::adresse_hub() << "\n";
  int dernier = -1;
  nerio::OptionsTelechargement o;
  o.progres = [&](const nerio::ProgresModele& p) {
    const int pour_cent = static_cast<int>(p.fraction * 100);
    if (pour_cent == dernier) return;
    dernier = pour_cent;
    std::cerr << "\r  " << pour_cent << " % "
              << (p.conversion ? std::string("(conversion)")
                               : "(" + nerio::taille_lisible(p.octets) + " / " + nerio::taille_lisible(p.total) + ")")
              << std::flush;
  };
  std::error_code ec;
  std::filesystem::create_directories(dossier, ec);
  const auto r = nerio::telecharger_modele(*m, dossier, o);
  std::cerr << "\n";
  if (!r.reussi) {
    std::cerr << "❌ Modèle non téléchargé : " << r.raison << "\n";
    return false;
  }
  std::cerr << "✅ Modèle prêt : " << r.fichier.string() << "\n";
  return true;
}

int executer(const Options& o, nerio::Noyau& noyau, Sortie& sortie) {
  if (o.reglage) {
    const auto& [cle, valeur] = *o.reglage;
    switch (noyau.settings.modifier_reglage(cle, valeur)) {
      case nerio::Settings::Modification::Enregistree:
        return 0;
      case nerio::Settings::Modification::Refusee:
        return 2;  // like any refused value
      case nerio::Settings::Modification::NonEnregistree:
        break;
    }
    return 1;
  }
  if (o.enregistrer_cle) {
    // From standard input, never an argument: a key in a command line shows
    // in the process list and the shell's history.
    std::string cle;
    nerio::platform::lire_ligne(cle, 4 * nerio::LONGUEUR_MAX_MESSAGE);
    cle = nerio::text::sans_blancs(cle);
    try {
      // The key of the address in use, as the settings page saves it.
      auto& stockage = noyau.service_ia.cles_fenetre();
      const auto protection = stockage.enregistrer(noyau.service_ia.adresse(), cle);
      if (cle.empty()) {
        std::cout << "🔑 Clé retirée\n";
      } else if (protection == nerio::platform::Protection::Systeme) {
        std::cout << "🔑 Clé enregistrée, scellée par le système (" << nerio::platform::mecanisme_systeme() << ")\n";
      } else {
        std::cout << "🔑 Clé enregistrée dans un fichier réservé à l'utilisateur: "
                  << nerio::utf8(stockage.fichier()) << "\n";
      }
      return 0;
    } catch (const std::exception& e) {
      std::cerr << "❌ Clé non enregistrée: " << e.what() << "\n";
      return 1;
    }
  }
  if (o.ecouter) {
    auto options_micro = nerio::SpeechInput::options_depuis_env();
    options_micro.cle_service = [&noyau] { return noyau.cle_reconnaissance.lire(); };
    options_micro.integree =
        nerio::reconnaissance_integree(noyau.settings, nerio::dossier_modeles(noyau.chemins.data_dir));
    if (!preparer_modele(noyau)) return 1;
    nerio::SpeechInput micro(noyau.settings, std::move(options_micro));
    const auto ecoute = micro.ecouter_en_detail(5);
    if (ecoute.texte.empty()) {
      std::cerr << "❌ Écoute impossible: " << ecoute.raison << "\n";
      return 1;
    }
    std::cout << ecoute.texte << "\n" << std::flush;
    sortie.repondre_et_afficher(noyau, ecoute.texte);
    return 0;
  }
  if (o.message) {
    sortie.repondre_et_afficher(noyau, *o.message);
    return 0;
  }
  const bool interactif = !o.json && nerio::platform::entree_interactive();
  if (interactif) {
    std::cout << "Neria " << nerio::version() << " — écris un message ("
              << nerio::platform::touches_fin_de_saisie() << " pour quitter).\n";
  }
  std::string ligne;
  while (true) {
    if (interactif) std::cout << "> " << std::flush;
    // A character is at most four bytes: the bytes bound the memory, the
    // characters are counted once the line is in.
    const auto lu = nerio::platform::lire_ligne(ligne, 4 * nerio::LONGUEUR_MAX_MESSAGE);
    if (lu == nerio::platform::Lecture::Fin) break;
    if (lu == nerio::platform::Lecture::TropLongue ||
        nerio::text::longueur(ligne) > nerio::LONGUEUR_MAX_MESSAGE) {
      const std::string erreur = MESSAGE_TROP_LONG;
      if (o.json) {
        nerio::Valeur objet = nerio::Valeur::object();
        objet["reply"] = nerio::Valeur();
        objet["erreur"] = erreur;
        std::cout << objet.dump() << "\n" << std::flush;
      } else {
        nerio::console_ligne(erreur);
      }
      continue;
    }
    if (!o.json) {
      sortie.repondre_et_afficher(noyau, ligne);
      continue;
    }
    // One complete line per reply, whatever the setting.
    std::optional<nerio::Reponse> complete;
    try {
      complete = noyau.moteur.repondre_avec_source(ligne);
    } catch (const std::exception& e) {
      nerio::console_ligne(std::string("❌ ") + e.what());
    }
    const auto r = complete ? std::optional(complete->texte) : std::nullopt;
    nerio::Valeur objet = nerio::Valeur::object();
    objet["reply"] = r ? nerio::Valeur(*r) : nerio::Valeur();
    // What answered, and in how long; absent with the reply.
    if (complete) {
      objet["source"] = nerio::source_en_json(complete->source);
      objet["ms"] = complete->source.total.count();
    }
    std::cout << objet.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n" << std::flush;
    if (r && sortie.voix != nullptr) sortie.voix->parler(*r);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Before any output: on Windows the console is then written in Unicode.
  nerio::platform::preparer_console();
  const std::vector<std::string> args = nerio::platform::arguments_utf8(argc, argv);
  const auto analyse = nerio::cli::analyser(args);
  if (!analyse.erreur.empty()) {
    std::cerr << analyse.erreur << "\n" << (analyse.montrer_usage ? nerio::cli::USAGE : "");
    return 2;
  }
  if (!analyse.avertissement.empty()) std::cerr << analyse.avertissement << "\n";
  if (analyse.options.aide) {
    std::cout << nerio::cli::texte_aide() << nerio::cli::emplacement_des_cles(nerio::determiner_chemins());
    return 0;
  }
  if (analyse.options.version) {
    std::cout << "Neria " << nerio::version() << "\n";
    return 0;
  }
  // Replies alone on standard output: diagnostics go to standard error.
  nerio::console_vers(&std::cerr);
  nerio::Noyau* noyau = nullptr;
  try {
    noyau = &nerio::demarrer_noyau();
  } catch (const std::exception& e) {
    std::cerr << "❌ Démarrage impossible: " << e.what() << "\n";
    return 1;
  }
  // Never destroyed: its worker is detached and may still be speaking.
  Sortie sortie;
  if (analyse.options.parler) sortie.voix = new nerio::SpeechOutput(noyau->settings);
  const int code = executer(analyse.options, *noyau, sortie);
  if (sortie.voix != nullptr) sortie.voix->attendre_fin(std::chrono::minutes(5));
  std::cout.flush();
  std::fflush(nullptr);
  // Detached threads may still run; leave without destroying what they use.
  std::_Exit(code);
}
