#include "voice/wav.h"

#include <cstring>

namespace nerio {

namespace {

void u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void u16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
std::uint32_t lire_u32(std::string_view s, std::size_t i) {
  std::uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
  return v;
}
std::uint16_t lire_u16(std::string_view s, std::size_t i) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(s[i]) |
                                    (static_cast<unsigned char>(s[i + 1]) << 8));
}

}  // namespace

std::string wav_en_memoire(std::span<const std::int16_t> echantillons, int frequence) {
  const auto octets = static_cast<std::uint32_t>(echantillons.size() * 2);
  std::string out;
  out.reserve(44 + octets);
  out += "RIFF";
  u32(out, 36 + octets);
  out += "WAVEfmt ";
  u32(out, 16);
  u16(out, 1);  // PCM
  u16(out, 1);  // mono
  u32(out, static_cast<std::uint32_t>(frequence));
  u32(out, static_cast<std::uint32_t>(frequence) * 2);
  u16(out, 2);
  u16(out, 16);
  out += "data";
  u32(out, octets);
  for (std::int16_t e : echantillons) u16(out, static_cast<std::uint16_t>(e));
  return out;
}

std::optional<ClipAudio> lire_wav(std::string_view s) {
  if (s.size() < 12 || s.substr(0, 4) != "RIFF" || s.substr(8, 4) != "WAVE") return std::nullopt;
  std::optional<ClipAudio> clip;
  bool format_ok = false;
  std::size_t i = 12;
  while (i + 8 <= s.size()) {
    const std::string_view id = s.substr(i, 4);
    const std::size_t taille = lire_u32(s, i + 4);
    const std::size_t corps = i + 8;
    if (taille > s.size() - corps) {
      // Streams written on the fly leave the data size open: take what is there.
      if (id != "data") return std::nullopt;
    }
    const std::size_t dispo = std::min(taille, s.size() - corps);
    if (id == "fmt ") {
      if (dispo < 16) return std::nullopt;
      const auto format = lire_u16(s, corps);
      const auto canaux = lire_u16(s, corps + 2);
      const auto bits = lire_u16(s, corps + 14);
      if (format != 1 || canaux != 1 || bits != 16) return std::nullopt;
      clip.emplace();
      clip->frequence = static_cast<int>(lire_u32(s, corps + 4));
      format_ok = true;
    } else if (id == "data") {
      if (!format_ok) return std::nullopt;
      clip->echantillons.resize(dispo / 2);
      for (std::size_t k = 0; k < dispo / 2; ++k)
        clip->echantillons[k] = static_cast<std::int16_t>(lire_u16(s, corps + 2 * k));
      return clip;
    }
    i = corps + dispo + (dispo & 1);  // chunks are padded to even sizes
  }
  return std::nullopt;
}

}  // namespace nerio
