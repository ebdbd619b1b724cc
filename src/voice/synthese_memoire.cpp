#include "voice/synthese_memoire.h"

#include <cmath>

namespace nerio {

std::vector<std::int16_t> reechantillonner(std::span<const std::int16_t> e, int de, int vers) {
  if (e.empty() || de <= 0 || vers <= 0) return {};
  if (de == vers) return {e.begin(), e.end()};
  const auto n = static_cast<std::size_t>(static_cast<double>(e.size()) * vers / de);
  std::vector<std::int16_t> out(n);
  const double pas = static_cast<double>(de) / vers;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i) * pas;
    const auto k = static_cast<std::size_t>(x);
    const double f = x - static_cast<double>(k);
    const double a = e[k];
    const double b = k + 1 < e.size() ? e[k + 1] : a;
    out[i] = static_cast<std::int16_t>(std::lround(a + (b - a) * f));
  }
  return out;
}

}  // namespace nerio
