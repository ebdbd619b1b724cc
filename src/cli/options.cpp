#include "cli/options.h"

namespace nerio::cli {

Analyse analyser(const std::vector<std::string>& args) {
  Analyse a;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-m" || arg == "--message") {
      if (i + 1 >= args.size()) return {{}, "-m attend un message"};
      a.options.message = args[++i];
    } else if (arg == "--json") {
      a.options.json = true;
    } else if (arg == "--set") {
      if (i + 1 >= args.size()) return {{}, "--set attend cle=valeur"};
      const std::string& v = args[++i];
      const auto egal = v.find('=');
      if (egal == std::string::npos || egal == 0) return {{}, "--set attend cle=valeur"};
      a.options.reglage = std::make_pair(v.substr(0, egal), v.substr(egal + 1));
    } else if (arg == "--speak") {
      a.options.parler = true;
    } else if (arg == "--listen") {
      a.options.ecouter = true;
    } else if (arg == "-h" || arg == "--help") {
      a.options.aide = true;
    } else {
      return {{}, "option inconnue: " + arg};
    }
  }
  return a;
}

}  // namespace nerio::cli
