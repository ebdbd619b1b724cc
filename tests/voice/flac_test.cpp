// The FLAC stream decodes, with libFLAC's own decoder, to exactly the samples
// given: lossless, whatever the length and content.
#include "voice/flac.h"

#include <FLAC/stream_decoder.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace nerio {
namespace {

struct Decode {
  std::string octets;
  std::size_t position = 0;
  unsigned frequence = 0;
  unsigned canaux = 0;
  unsigned bits = 0;
  std::uint64_t total = 0;
  std::vector<std::int16_t> echantillons;
  bool erreur = false;
};

FLAC__StreamDecoderReadStatus lire(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* n, void* client) {
  auto* d = static_cast<Decode*>(client);
  const std::size_t reste = d->octets.size() - d->position;
  if (reste == 0) {
    *n = 0;
    return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
  }
  *n = std::min(*n, reste);
  std::memcpy(buffer, d->octets.data() + d->position, *n);
  d->position += *n;
  return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderWriteStatus ecrire(const FLAC__StreamDecoder*, const FLAC__Frame* trame,
                                      const FLAC__int32* const canaux[], void* client) {
  auto* d = static_cast<Decode*>(client);
  for (unsigned i = 0; i < trame->header.blocksize; ++i)
    d->echantillons.push_back(static_cast<std::int16_t>(canaux[0][i]));
  return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void meta(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* m, void* client) {
  if (m->type != FLAC__METADATA_TYPE_STREAMINFO) return;
  auto* d = static_cast<Decode*>(client);
  d->frequence = m->data.stream_info.sample_rate;
  d->canaux = m->data.stream_info.channels;
  d->bits = m->data.stream_info.bits_per_sample;
  d->total = m->data.stream_info.total_samples;
}

void erreur(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* client) {
  static_cast<Decode*>(client)->erreur = true;
}

struct Liberer {
  void operator()(FLAC__StreamDecoder* d) const { FLAC__stream_decoder_delete(d); }
};

Decode decoder(std::string octets) {
  Decode d;
  d.octets = std::move(octets);
  std::unique_ptr<FLAC__StreamDecoder, Liberer> dec(FLAC__stream_decoder_new());
  if (FLAC__stream_decoder_init_stream(dec.get(), lire, nullptr, nullptr, nullptr, nullptr, ecrire, meta,
                                       erreur, &d) != FLAC__STREAM_DECODER_INIT_STATUS_OK ||
      !FLAC__stream_decoder_process_until_end_of_stream(dec.get()))
    d.erreur = true;
  FLAC__stream_decoder_finish(dec.get());
  return d;
}

std::vector<std::int16_t> sinus(std::size_t n, double amplitude) {
  std::vector<std::int16_t> e(n);
  for (std::size_t i = 0; i < n; ++i)
    e[i] = static_cast<std::int16_t>(amplitude *
                                     std::sin(2 * std::numbers::pi * 440.0 * static_cast<double>(i) / 16000));
  return e;
}

std::vector<std::int16_t> bruit(std::size_t n) {
  std::mt19937 gen(12345u);
  std::uniform_int_distribution<int> d(std::numeric_limits<std::int16_t>::min(),
                                       std::numeric_limits<std::int16_t>::max());
  std::vector<std::int16_t> e(n);
  for (auto& x : e) x = static_cast<std::int16_t>(d(gen));
  return e;
}

std::vector<std::int16_t> extremes(std::size_t n) {
  std::vector<std::int16_t> e(n);
  for (std::size_t i = 0; i < n; ++i)
    e[i] = i % 2 ? std::numeric_limits<std::int16_t>::min() : std::numeric_limits<std::int16_t>::max();
  return e;
}

TEST(Flac, sans_perte_pour_toute_longueur_et_tout_contenu) {
  struct Cas {
    const char* nom;
    int frequence;
    std::vector<std::int16_t> echantillons;
  };
  // 4096 is the encoder's feeding block: lengths around it cross a boundary.
  const std::vector<Cas> cas = {
      {"un seul échantillon", 16000, {-7}},
      {"silence", 16000, std::vector<std::int16_t>(16000, 0)},
      {"sinus, un bloc moins un", 16000, sinus(4095, 12000)},
      {"sinus, un bloc", 16000, sinus(4096, 12000)},
      {"sinus, un bloc plus un", 8000, sinus(4097, 12000)},
      {"bruit plein échelle", 44100, bruit(30000)},
      {"extrêmes alternés", 48000, extremes(5001)},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const auto flac = encoder_flac(c.echantillons, c.frequence);
    ASSERT_TRUE(flac.has_value());
    ASSERT_GE(flac->size(), 4u);
    EXPECT_EQ(flac->substr(0, 4), "fLaC");
    const Decode d = decoder(*flac);
    EXPECT_FALSE(d.erreur);
    EXPECT_EQ(d.frequence, static_cast<unsigned>(c.frequence));
    EXPECT_EQ(d.canaux, 1u);
    EXPECT_EQ(d.bits, 16u);
    EXPECT_EQ(d.total, c.echantillons.size());  // the header filled in at the end
    EXPECT_EQ(d.echantillons, c.echantillons);
  }
}

TEST(Flac, une_frequence_refusee_ne_donne_rien) {
  const auto e = sinus(1000, 1000);
  for (int f : {0, -16000, 5'000'000}) {
    SCOPED_TRACE(f);
    EXPECT_FALSE(encoder_flac(e, f).has_value());
  }
}

}  // namespace
}  // namespace nerio
