// Any bytes as "restaurants_state.json": the loader must not crash, a state it
// accepts is written as a file it accepts again, and load -> save is a fixed
// point (records kept whole, unknown keys included).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "services/restaurants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view octets(reinterpret_cast<const char*>(data), size);
  const auto etat = nerio::etat_restaurants_depuis_texte(octets);
  if (!etat) return 0;
  if (etat->fidelite.size() != 2) std::abort();
  const std::string ecrit = nerio::etat_restaurants_en_texte(*etat);
  const auto relu = nerio::etat_restaurants_depuis_texte(ecrit);
  if (!relu) std::abort();
  if (relu->restaurants.size() != etat->restaurants.size() || relu->favoris != etat->favoris ||
      relu->fidelite != etat->fidelite) {
    std::abort();
  }
  for (std::size_t i = 0; i < etat->restaurants.size(); ++i) {
    if (!(relu->restaurants[i].vue == etat->restaurants[i].vue)) std::abort();
  }
  if (nerio::etat_restaurants_en_texte(*relu) != ecrit) std::abort();
  return 0;
}
