#pragma once
// FLAC encoding of 16-bit mono audio, as sent to the recognition service.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace nerio {

// The whole FLAC stream in memory; nothing when libFLAC refuses.
std::optional<std::string> encoder_flac(std::span<const std::int16_t> echantillons, int frequence);

}  // namespace nerio
