#pragma once
// Whisper as the model hub publishes it (config.json, vocab.json and the
// weights in model.safetensors) turned into the single file the built-in
// engine loads: the hyper-parameters, the mel filter bank, the vocabulary,
// then each tensor under the engine's name, 2-D weights in half precision.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace nerio {

// The slaney-scale mel filter bank Whisper was trained with: n_mels rows of
// n_fft / 2 + 1 weights, for 16 kHz audio.
std::vector<float> filtres_mel(int n_mels, int n_fft = 400, int frequence = 16000);

// IEEE 754 half precision, rounded to nearest even.
std::uint16_t demi_precision(float x);

// The text of a byte-level BPE token (as vocab.json spells it) as raw bytes.
std::string octets_du_jeton(const std::string& jeton);

// Converts `dossier` (the three files above) into `sortie`, written to a
// temporary file beside it and renamed at the end. `progres` gets the
// fraction done; `annule` stops it (the temporary file goes). Throws
// std::runtime_error naming what is wrong with the input, or why it stopped.
void convertir_whisper(const std::filesystem::path& dossier, const std::filesystem::path& sortie,
                       const std::function<void(double)>& progres = {},
                       const std::atomic<bool>* annule = nullptr);

}  // namespace nerio
