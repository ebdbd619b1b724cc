// Any bytes as "conversations.json": the loader must not crash, and the
// records it gives are written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "app/model/history.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace h = nerio::historique;
  const std::string_view octets(reinterpret_cast<const char*>(data), size);
  const auto conversations = h::depuis_texte(octets);
  const std::string ecrit = h::en_texte(conversations, std::numeric_limits<std::size_t>::max());
  const auto relues = h::depuis_texte(ecrit);
  if (relues != conversations) std::abort();
  if (h::en_texte(relues, std::numeric_limits<std::size_t>::max()) != ecrit) std::abort();
  for (const auto& c : conversations) (void)h::texte_bouton_sidebar(c);
  return 0;
}
