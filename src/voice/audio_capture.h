#pragma once
// Fixed-length recording from the default input device.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace nerio {

// Exactly `n` 16-bit mono samples at `frequence`, or nothing when the device
// cannot be opened, fails, or has not delivered them all by `delai_max`.
// Once `fin` turns true (from any thread) the samples recorded so far come
// back at once, fewer than `n`. So do they once `assez`, asked about what
// was recorded so far every 50 ms of audio, says true.
using Assez = std::function<bool(std::span<const std::int16_t>)>;
std::optional<std::vector<std::int16_t>> enregistrer_micro(std::size_t n, int frequence,
                                                           std::chrono::milliseconds delai_max,
                                                           const std::atomic<bool>* fin = nullptr,
                                                           const Assez& assez = {});

}  // namespace nerio
