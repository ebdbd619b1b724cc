// Any bytes as ".env": the reader must not crash, gives only valid names, and
// the pairs it finds, written back as NAME='value' lines, read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/dotenv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view octets(reinterpret_cast<const char*>(data), size);
  const auto paires = nerio::analyser_dotenv(octets);
  std::string reecrit;
  std::vector<std::pair<std::string, std::string>> attendues;
  for (const auto& [nom, valeur] : paires) {
    if (nom.empty() || nom.find_first_of("= \t\r\n#") != std::string::npos) std::abort();
    // A single-quoted value is taken as it is, unless it holds a quote or a line end.
    if (valeur.find_first_of("'\r\n") != std::string::npos) continue;
    reecrit += nom + "='" + valeur + "'\n";
    attendues.emplace_back(nom, valeur);
  }
  if (nerio::analyser_dotenv(reecrit) != attendues) std::abort();
  return 0;
}
