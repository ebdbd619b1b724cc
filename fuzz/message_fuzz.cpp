// Any bytes as a message: the guard, the normalisation and the lookup must
// neither crash nor read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/knowledge.h"
#include "security/guard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view message(reinterpret_cast<const char*>(data), size);
  const std::string texte = nerio::valider_entree(message);
  (void)nerio::normaliser_texte(texte);
  if (!texte.empty()) (void)nerio::chercher_connaissance(texte);
  return 0;
}
