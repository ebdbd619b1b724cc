#include "voice/phrase_detector.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace nerio {

std::optional<Phrase> detecter_phrase(std::span<const std::int16_t> clip, int frequence,
                                      const ReglagesDetecteur& r) {
  if (frequence <= 0 || clip.empty()) return std::nullopt;
  const auto longueur_trame = std::max<std::size_t>(1, static_cast<std::size_t>(r.trame_s * frequence));
  const std::size_t n_trames = (clip.size() + longueur_trame - 1) / longueur_trame;

  std::vector<double> energie(n_trames);
  for (std::size_t t = 0; t < n_trames; ++t) {
    const std::size_t debut = t * longueur_trame;
    const std::size_t fin = std::min(clip.size(), debut + longueur_trame);
    double somme = 0;
    for (std::size_t i = debut; i < fin; ++i) {
      const auto e = static_cast<double>(clip[i]);
      somme += e * e;
    }
    energie[t] = std::sqrt(somme / static_cast<double>(fin - debut));
  }

  // The quietest tenth of the clip stands for the room before anyone speaks.
  std::vector<double> tri = energie;
  const std::size_t rang = tri.size() / 10;
  std::nth_element(tri.begin(), tri.begin() + static_cast<std::ptrdiff_t>(rang), tri.end());
  double ambiant = tri[rang];

  const double duree_trame = static_cast<double>(longueur_trame) / frequence;
  const auto trames_pause = static_cast<std::size_t>(std::ceil(r.pause_fin_s / duree_trame));
  const auto trames_parole_min = static_cast<std::size_t>(std::ceil(r.parole_min_s / duree_trame));

  bool en_phrase = false;
  std::size_t premiere = 0;
  std::size_t derniere = 0;
  std::size_t fortes = 0;

  auto phrase = [&](bool finie) -> Phrase {
    const auto amorce = static_cast<std::size_t>(r.amorce_s * frequence);
    const auto traine = static_cast<std::size_t>(r.traine_s * frequence);
    const std::size_t debut = premiere * longueur_trame;
    Phrase p;
    p.debut = debut > amorce ? debut - amorce : 0;
    p.fin = std::min(clip.size(), (derniere + 1) * longueur_trame + traine);
    p.finie = finie;
    return p;
  };

  for (std::size_t t = 0; t < n_trames; ++t) {
    const double seuil = std::max(r.seuil_min, ambiant * r.facteur);
    const bool forte = energie[t] > seuil;
    if (!en_phrase) {
      if (static_cast<double>(t) * duree_trame >= r.attente_max_s) return std::nullopt;
      if (forte) {
        en_phrase = true;
        premiere = derniere = t;
        fortes = 1;
      } else {
        ambiant += r.adaptation * (energie[t] - ambiant);
      }
      continue;
    }
    if (forte) {
      derniere = t;
      ++fortes;
    } else if (t - derniere >= trames_pause) {
      if (fortes >= trames_parole_min) return phrase(true);
      en_phrase = false;  // a click: keep waiting for a real start
    }
  }
  if (en_phrase && fortes >= trames_parole_min) return phrase(false);
  return std::nullopt;
}

bool phrase_terminee(std::span<const std::int16_t> debut_du_clip, int frequence, const ReglagesDetecteur& r) {
  if (frequence <= 0) return false;
  if (const auto p = detecter_phrase(debut_du_clip, frequence, r)) return p->finie;
  // No phrase yet: over once the time for one to start has passed, with room
  // for a start just before that limit to prove itself more than a click.
  const double limite = r.attente_max_s + r.pause_fin_s + r.parole_min_s;
  return static_cast<double>(debut_du_clip.size()) >= limite * frequence;
}

}  // namespace nerio
