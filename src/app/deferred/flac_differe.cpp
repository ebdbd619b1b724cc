// libFLAC, opened when the first recording is encoded for recognition.
#pragma GCC visibility push(hidden)
#include <FLAC/stream_encoder.h>

#include "app/deferred/differe.h"

namespace {
nerio::differe::Bibliotheque flac{NERIA_SONAME_FLAC, {}, nullptr};
using Encodeur = FLAC__StreamEncoder;
}  // namespace

NERIA_DIFFERE(flac, Encodeur*, FLAC__stream_encoder_new, (), (), nullptr)
NERIA_DIFFERE_VOID(flac, FLAC__stream_encoder_delete, (Encodeur * e), (e))
NERIA_DIFFERE(flac, FLAC__bool, FLAC__stream_encoder_set_channels, (Encodeur * e, uint32_t v), (e, v), false)
NERIA_DIFFERE(flac, FLAC__bool, FLAC__stream_encoder_set_bits_per_sample, (Encodeur * e, uint32_t v), (e, v),
              false)
NERIA_DIFFERE(flac, FLAC__bool, FLAC__stream_encoder_set_sample_rate, (Encodeur * e, uint32_t v), (e, v),
              false)
NERIA_DIFFERE(flac, FLAC__bool, FLAC__stream_encoder_set_compression_level, (Encodeur * e, uint32_t v),
              (e, v), false)
NERIA_DIFFERE(flac, FLAC__bool, FLAC__stream_encoder_set_total_samples_estimate,
              (Encodeur * e, FLAC__uint64 v), (e, v), false)
NERIA_DIFFERE(flac, FLAC__StreamEncoderInitStatus, FLAC__stream_encoder_init_stream,
              (Encodeur * e, FLAC__StreamEncoderWriteCallback ecrire,
               FLAC__StreamEncoderSeekCallback chercher, FLAC__StreamEncoderTellCallback position,
               FLAC__StreamEncoderMetadataCallback meta, void* donnees),
              (e, ecrire, chercher, position, meta, donnees), FLAC__STREAM_ENCODER_INIT_STATUS_ENCODER_ERROR)
NERIA_DIFFERE(flac, FLAC__bool, FLAC__stream_encoder_process,
              (Encodeur * e, const FLAC__int32* const canaux[], uint32_t n), (e, canaux, n), false)
NERIA_DIFFERE(flac, FLAC__bool, FLAC__stream_encoder_finish, (Encodeur * e), (e), false)
#pragma GCC visibility pop
