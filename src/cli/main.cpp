// neria-cli: the terminal front end over the same core as the window.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/options.h"
#include "core/console.h"
#include "core/version.h"
#include "engine/startup.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

using nerio::cli::Options;

bool entree_interactive() {
#ifdef _WIN32
  return false;
#else
  return ::isatty(STDIN_FILENO) != 0;
#endif
}

// An absent reply (the guard could not write its log) is reported on the
// console and leaves the message unanswered.
std::optional<std::string> repondre(nerio::Noyau& noyau, const std::string& message) {
  try {
    return noyau.moteur.repondre(message);
  } catch (const std::exception& e) {
    nerio::console_ligne(std::string("❌ ") + e.what());
    return std::nullopt;
  }
}

int executer(const Options& o, nerio::Noyau& noyau) {
  if (o.reglage) {
    const auto& [cle, valeur] = *o.reglage;
    return noyau.settings.modifier_config(cle, nerio::valeur_depuis_argument(valeur)) ? 0 : 1;
  }
  if (o.message) {
    if (auto r = repondre(noyau, *o.message)) std::cout << *r << "\n";
    return 0;
  }
  const bool interactif = !o.json && entree_interactive();
  if (interactif) std::cout << "Neria " << nerio::version() << " — écris un message (Ctrl+D pour quitter).\n";
  std::string ligne;
  while (true) {
    if (interactif) std::cout << "> " << std::flush;
    if (!std::getline(std::cin, ligne)) break;
    if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
    const auto r = repondre(noyau, ligne);
    if (o.json) {
      nerio::Valeur objet = nerio::Valeur::object();
      objet["reply"] = r ? nerio::Valeur(*r) : nerio::Valeur();
      std::cout << objet.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n" << std::flush;
    } else if (r) {
      std::cout << *r << "\n" << std::flush;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const auto analyse = nerio::cli::analyser(args);
  if (!analyse.erreur.empty()) {
    std::cerr << analyse.erreur << "\n" << nerio::cli::USAGE;
    return 2;
  }
  if (analyse.options.aide) {
    std::cout << nerio::cli::USAGE;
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
  const int code = executer(analyse.options, *noyau);
  std::cout.flush();
  std::fflush(nullptr);
  // Detached threads may still run; leave without destroying what they use.
  std::_Exit(code);
}
