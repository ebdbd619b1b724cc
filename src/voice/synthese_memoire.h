#pragma once
// A short text spoken by the system's synthesiser into memory instead of the
// speaker, at 16 kHz mono: the phrase the settings page sends to a
// recognition service to test it.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace nerio {

inline constexpr std::string_view PHRASE_DE_TEST = "Bonjour Neria";

// Empty when the synthesiser cannot start. Blocks while it speaks (well
// under a second for a short text): never on the UI thread.
// `voix`: a language code ("fr"), or a voice of the synthesiser's own with
// its variant ("fr+f2"); `vitesse` in words per minute.
std::vector<std::int16_t> synthetiser_en_memoire(std::string_view texte, std::string_view voix = "fr",
                                                 double vitesse = 158);

// Linear interpolation from `de` Hz to `vers` Hz.
std::vector<std::int16_t> reechantillonner(std::span<const std::int16_t> e, int de, int vers);

}  // namespace nerio
