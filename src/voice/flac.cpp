#include "voice/flac.h"

#include <FLAC/stream_encoder.h>

#include <cstring>
#include <memory>
#include <vector>

namespace nerio {

namespace {

struct Tampon {
  std::string octets;
  std::size_t position = 0;
};

FLAC__StreamEncoderWriteStatus ecrire(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t octets,
                                      uint32_t, uint32_t, void* client) {
  auto* t = static_cast<Tampon*>(client);
  if (t->position + octets > t->octets.size()) t->octets.resize(t->position + octets);
  std::memcpy(t->octets.data() + t->position, buffer, octets);
  t->position += octets;
  return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

// Seeking lets libFLAC go back and fill in the stream information at the end.
FLAC__StreamEncoderSeekStatus chercher(const FLAC__StreamEncoder*, FLAC__uint64 position, void* client) {
  auto* t = static_cast<Tampon*>(client);
  if (position > t->octets.size()) return FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
  t->position = static_cast<std::size_t>(position);
  return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
}

FLAC__StreamEncoderTellStatus position(const FLAC__StreamEncoder*, FLAC__uint64* position, void* client) {
  *position = static_cast<const Tampon*>(client)->position;
  return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

struct Liberer {
  void operator()(FLAC__StreamEncoder* e) const { FLAC__stream_encoder_delete(e); }
};

}  // namespace

std::optional<std::string> encoder_flac(std::span<const std::int16_t> echantillons, int frequence) {
  std::unique_ptr<FLAC__StreamEncoder, Liberer> encodeur(FLAC__stream_encoder_new());
  if (!encodeur) return std::nullopt;
  FLAC__StreamEncoder* e = encodeur.get();
  bool ok = FLAC__stream_encoder_set_channels(e, 1) && FLAC__stream_encoder_set_bits_per_sample(e, 16) &&
            FLAC__stream_encoder_set_sample_rate(e, static_cast<uint32_t>(frequence)) &&
            FLAC__stream_encoder_set_compression_level(e, 5) &&
            FLAC__stream_encoder_set_total_samples_estimate(e, echantillons.size());
  if (!ok) return std::nullopt;
  Tampon tampon;
  if (FLAC__stream_encoder_init_stream(e, ecrire, chercher, position, nullptr, &tampon) !=
      FLAC__STREAM_ENCODER_INIT_STATUS_OK)
    return std::nullopt;
  std::vector<FLAC__int32> bloc;
  constexpr std::size_t TAILLE_BLOC = 4096;
  for (std::size_t i = 0; i < echantillons.size(); i += TAILLE_BLOC) {
    const std::size_t n = std::min(TAILLE_BLOC, echantillons.size() - i);
    bloc.assign(echantillons.begin() + static_cast<std::ptrdiff_t>(i),
                echantillons.begin() + static_cast<std::ptrdiff_t>(i + n));
    const FLAC__int32* canal = bloc.data();
    if (!FLAC__stream_encoder_process(e, &canal, static_cast<uint32_t>(n))) {
      FLAC__stream_encoder_finish(e);
      return std::nullopt;
    }
  }
  if (!FLAC__stream_encoder_finish(e)) return std::nullopt;
  return std::move(tampon.octets);
}

}  // namespace nerio
