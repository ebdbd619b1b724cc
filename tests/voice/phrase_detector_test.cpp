// The phrase detector on synthetic clips: room noise, tones for speech,
// clicks and pauses, with the boundaries the settings promise.
#include "voice/phrase_detector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

namespace nerio {
namespace {

constexpr int F = 16000;
constexpr double TRAME = 320;  // one 20 ms analysis frame at 16 kHz

struct Morceau {
  double duree_s;
  double bruit;  // amplitude of uniform room noise
  double ton;    // amplitude of a 300 Hz tone standing for a voice
};

std::vector<std::int16_t> clip(const std::vector<Morceau>& morceaux) {
  std::mt19937 gen(2024u);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<std::int16_t> e;
  for (const auto& m : morceaux) {
    const auto n = static_cast<std::size_t>(m.duree_s * F);
    for (std::size_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(e.size()) / F;
      const double v = m.bruit * u(gen) + m.ton * std::sin(2 * std::numbers::pi * 300 * t);
      e.push_back(static_cast<std::int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0))));
    }
  }
  return e;
}

std::size_t s(double secondes) {
  return static_cast<std::size_t>(secondes * F);
}

TEST(DetecteurPhrase, bornes_de_la_phrase_selon_les_reglages) {
  constexpr double Q = 100;   // a quiet room
  constexpr double V = 3000;  // a voice well above it
  struct Cas {
    const char* nom;
    std::vector<Morceau> morceaux;
    std::optional<Phrase> attendu;  // with 0.3 s kept before and 0.25 s after the loud part
    ReglagesDetecteur r{};
  };
  ReglagesDetecteur pause_courte;
  pause_courte.pause_fin_s = 0.3;
  const std::vector<Cas> cas = {
      {"rien que la pièce", {{3, Q, 0}}, std::nullopt},
      {"une phrase au milieu", {{1, Q, 0}, {1, Q, V}, {2, Q, 0}}, Phrase{s(0.7), s(2.25)}},
      {"une phrase dès le début", {{0.5, Q, V}, {2, Q, 0}}, Phrase{0, s(0.75)}},
      {"une phrase jusqu'à la fin", {{1, Q, 0}, {1, Q, V}}, Phrase{s(0.7), s(2)}},
      {"une pause courte ne coupe pas",
       {{1, Q, 0}, {0.5, Q, V}, {0.5, Q, 0}, {0.5, Q, V}, {2, Q, 0}},
       Phrase{s(0.7), s(2.75)}},
      {"une longue pause termine la phrase",
       {{1, Q, 0}, {0.5, Q, V}, {1.2, Q, 0}, {0.5, Q, V}, {1, Q, 0}},
       Phrase{s(0.7), s(1.75)}},
      {"la pause de fin se règle",
       {{1, Q, 0}, {0.5, Q, V}, {0.5, Q, 0}, {0.5, Q, V}, {2, Q, 0}},
       Phrase{s(0.7), s(1.75)},
       pause_courte},
      {"un clic n'est pas une phrase", {{0.5, Q, 0}, {0.04, Q, V}, {2.5, Q, 0}}, std::nullopt},
      {"un clic puis la phrase",
       {{0.5, Q, 0}, {0.04, Q, V}, {1, Q, 0}, {1, Q, V}, {1.5, Q, 0}},
       Phrase{s(1.24), s(2.79)}},
      {"la phrase commence trop tard", {{3.5, Q, 0}, {1, Q, V}, {1, Q, 0}}, std::nullopt},
      // The threshold follows the room: three times its level, never under 250 RMS.
      {"pièce bruyante, voix forte", {{1, 4000, 0}, {1, 0, 20000}, {2, 4000, 0}}, Phrase{s(0.7), s(2.25)}},
      {"pièce bruyante, voix à peine au-dessus", {{1, 4000, 0}, {1, 0, 5000}, {2, 4000, 0}}, std::nullopt},
      {"silence numérique, voix sous le plancher", {{1, 0, 0}, {1, 0, 300}, {2, 0, 0}}, std::nullopt},
      {"silence numérique, voix au-dessus du plancher",
       {{1, 0, 0}, {1, 0, 400}, {2, 0, 0}},
       Phrase{s(0.7), s(2.25)}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const auto e = clip(c.morceaux);
    const auto p = detecter_phrase(e, F, c.r);
    ASSERT_EQ(p.has_value(), c.attendu.has_value());
    if (!p) continue;
    EXPECT_NEAR(static_cast<double>(p->debut), static_cast<double>(c.attendu->debut), TRAME);
    EXPECT_NEAR(static_cast<double>(p->fin), static_cast<double>(c.attendu->fin), TRAME);
    EXPECT_LE(p->fin, e.size());
  }
}

// A recording still going on, as the microphone hands it over after a tap:
// over once the phrase's ending pause is heard, or once none can start.
TEST(DetecteurPhrase, phrase_terminee_pendant_l_enregistrement) {
  constexpr double Q = 100;
  constexpr double V = 3000;
  struct Cas {
    const char* nom;
    std::vector<Morceau> jusqu_ici;
    bool terminee;
  };
  const std::vector<Cas> cas = {
      {"la pièce seule, encore le temps de parler", {{2, Q, 0}}, false},
      {"on parle encore", {{1, Q, 0}, {1.5, Q, V}}, false},
      {"une pause trop courte pour finir", {{1, Q, 0}, {1, Q, V}, {0.5, Q, 0}}, false},
      {"la pause de fin entendue", {{1, Q, 0}, {1, Q, V}, {0.9, Q, 0}}, true},
      {"un clic n'achève rien", {{0.5, Q, 0}, {0.04, Q, V}, {1.5, Q, 0}}, false},
      // A start just before the 3 s limit must still get its chance.
      {"la limite pour commencer tout juste passée", {{3.05, Q, 0}}, false},
      {"une phrase qui commence juste avant la limite", {{2.9, Q, 0}, {0.8, Q, V}}, false},
      {"plus aucune phrase ne peut commencer", {{4, Q, 0}}, true},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(phrase_terminee(clip(c.jusqu_ici), F), c.terminee);
  }
  // The whole clip still gives the phrase, marked ended by its pause or not.
  const auto finie = detecter_phrase(clip({{1, Q, 0}, {1, Q, V}, {1, Q, 0}}), F);
  ASSERT_TRUE(finie);
  EXPECT_TRUE(finie->finie);
  const auto coupee = detecter_phrase(clip({{1, Q, 0}, {1, Q, V}}), F);
  ASSERT_TRUE(coupee);
  EXPECT_FALSE(coupee->finie);
}

TEST(DetecteurPhrase, clip_vide_ou_frequence_nulle) {
  const auto e = clip({{1, 0, 3000}});
  EXPECT_FALSE(detecter_phrase({}, F).has_value());
  EXPECT_FALSE(detecter_phrase(e, 0).has_value());
  EXPECT_FALSE(detecter_phrase(e, -F).has_value());
}

}  // namespace
}  // namespace nerio
