// Any bytes as a streamed chat answer, cut in pieces of any sizes (the first
// byte picks them): the reader never crashes, and the text it joins does not
// depend on where the pieces were cut.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/flux_chat.h"

namespace {

std::string lire_par_morceaux(std::string_view octets, std::size_t pas) {
  nerio::EcouteurIa ecouteur = [](std::string_view) {};
  nerio::LectureFlux flux(&ecouteur);
  for (std::size_t i = 0; i < octets.size(); i += pas) {
    if (!flux.lire(octets.substr(i, pas))) break;
  }
  (void)flux.fini();
  (void)flux.json_entier();
  (void)flux.probleme();
  return flux.texte();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t pas = 1 + data[0] % 64;
  const std::string_view octets(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (lire_par_morceaux(octets, pas) != lire_par_morceaux(octets, octets.size() + 1)) std::abort();
  return 0;
}
