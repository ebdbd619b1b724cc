#include "cli/options.h"

#include "core/text.h"

namespace nerio::cli {

namespace {

Analyse refus(std::string erreur, bool montrer_usage = true) {
  Analyse a;
  a.erreur = std::move(erreur);
  a.montrer_usage = montrer_usage;
  return a;
}

}  // namespace

Analyse analyser(const std::vector<std::string>& args) {
  Analyse a;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-m" || arg == "--message") {
      if (i + 1 >= args.size()) return refus("-m attend un message");
      a.options.message = args[++i];
    } else if (arg == "--json") {
      a.options.json = true;
    } else if (arg == "--set") {
      if (i + 1 >= args.size()) return refus("--set attend cle=valeur");
      const std::string& v = args[++i];
      const auto egal = v.find('=');
      if (egal == std::string::npos)
        return refus(
            "❌ réglage refusé: « " + text::echapper_controles(v) + " » sans « = » (--set attend cle=valeur)",
            false);
      std::string cle = v.substr(0, egal);
      // Checked here, so a refused value leaves every file untouched.
      auto lu = valeur_pour_reglage(cle, std::string_view(v).substr(egal + 1));
      if (!lu.valeur) return refus("❌ " + lu.erreur, false);
      a.options.reglage = std::make_pair(std::move(cle), std::move(*lu.valeur));
      a.avertissement = std::move(lu.avertissement);
    } else if (arg == "--speak") {
      a.options.parler = true;
    } else if (arg == "--listen") {
      a.options.ecouter = true;
    } else if (arg == "--set-key") {
      a.options.enregistrer_cle = true;
    } else if (arg == "-h" || arg == "--help") {
      a.options.aide = true;
    } else if (arg == "--version") {
      a.options.version = true;
    } else {
      return refus("option inconnue: " + arg);
    }
  }
  return a;
}

}  // namespace nerio::cli
