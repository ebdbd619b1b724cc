#pragma once
// In-memory WAV clips: 16-bit PCM, little-endian, one channel.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nerio {

struct ClipAudio {
  int frequence = 0;
  std::vector<std::int16_t> echantillons;
};

std::string wav_en_memoire(std::span<const std::int16_t> echantillons, int frequence);
// Reads a mono 16-bit PCM WAV; nothing for any other layout or a broken file.
std::optional<ClipAudio> lire_wav(std::string_view octets);

}  // namespace nerio
