// The WAV writer's exact layout, and the reader on the layouts it meets.
#include "voice/wav.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace nerio {
namespace {

std::string le32(std::uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}
std::string le16(std::uint16_t v) {
  return le32(v).substr(0, 2);
}

// A RIFF/WAVE file from its chunks, each given as id + body.
std::string riff(const std::vector<std::pair<std::string, std::string>>& chunks) {
  std::string corps = "WAVE";
  for (const auto& [id, data] : chunks) {
    corps += id + le32(static_cast<std::uint32_t>(data.size())) + data;
    if (data.size() % 2) corps += '\0';
  }
  return "RIFF" + le32(static_cast<std::uint32_t>(corps.size())) + corps;
}
std::string fmt(std::uint16_t format, std::uint16_t canaux, std::uint32_t frequence, std::uint16_t bits) {
  const std::uint16_t bloc = static_cast<std::uint16_t>(canaux * bits / 8);
  return le16(format) + le16(canaux) + le32(frequence) + le32(frequence * bloc) + le16(bloc) + le16(bits);
}

TEST(Wav, en_tete_de_44_octets_puis_echantillons_little_endian) {
  const std::vector<std::int16_t> e = {0, 1, -1, std::numeric_limits<std::int16_t>::max(),
                                       std::numeric_limits<std::int16_t>::min()};
  const std::string attendu = std::string("RIFF") + le32(36 + 10) + "WAVEfmt " + le32(16) + le16(1) +
                              le16(1) + le32(16000) + le32(32000) + le16(2) + le16(16) + "data" + le32(10) +
                              std::string("\x00\x00\x01\x00\xff\xff\xff\x7f\x00\x80", 10);
  EXPECT_EQ(wav_en_memoire(e, 16000), attendu);
}

TEST(Wav, relecture_de_ce_qui_a_ete_ecrit) {
  struct Cas {
    int frequence;
    std::vector<std::int16_t> echantillons;
  };
  std::vector<std::int16_t> rampe;
  for (int i = -32768; i <= 32767; i += 257) rampe.push_back(static_cast<std::int16_t>(i));
  const std::vector<Cas> cas = {
      {16000, {}},
      {8000, {42}},
      {44100, {-5, 7, -32768}},
      {48000, rampe},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.frequence);
    const auto clip = lire_wav(wav_en_memoire(c.echantillons, c.frequence));
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(clip->frequence, c.frequence);
    EXPECT_EQ(clip->echantillons, c.echantillons);
  }
}

TEST(Wav, lecture_des_dispositions_rencontrees) {
  const std::string donnees = le16(100) + le16(static_cast<std::uint16_t>(-200)) + le16(300);
  const std::vector<std::int16_t> trois = {100, -200, 300};
  // Written on the fly: the data size is left open (0xFFFFFFFF) and the file
  // simply ends; the RIFF size is open too.
  std::string ouvert = riff({{"fmt ", fmt(1, 1, 22050, 16)}});
  ouvert += "data" + le32(0xFFFFFFFFu) + donnees;
  struct Cas {
    const char* nom;
    std::string octets;
    std::vector<std::int16_t> attendu;
  };
  const std::vector<Cas> cas = {
      {"morceau inconnu de taille impaire avant les données",
       riff({{"fmt ", fmt(1, 1, 22050, 16)}, {"LIST", "abc"}, {"data", donnees}}), trois},
      {"fmt étendu (18 octets)", riff({{"fmt ", fmt(1, 1, 22050, 16) + le16(0)}, {"data", donnees}}), trois},
      {"taille de données ouverte", ouvert, trois},
      {"octet impair final ignoré", riff({{"fmt ", fmt(1, 1, 22050, 16)}, {"data", donnees + "\x07"}}),
       trois},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const auto clip = lire_wav(c.octets);
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(clip->frequence, 22050);
    EXPECT_EQ(clip->echantillons, c.attendu);
  }
}

TEST(Wav, refus_de_toute_autre_disposition_ou_d_un_fichier_casse) {
  const std::string donnees = le16(1) + le16(2);
  const std::string bon = riff({{"fmt ", fmt(1, 1, 16000, 16)}, {"data", donnees}});
  struct Cas {
    const char* nom;
    std::string octets;
  };
  const std::vector<Cas> cas = {
      {"vide", ""},
      {"pas RIFF", "RIFX" + bon.substr(4)},
      {"pas WAVE", bon.substr(0, 8) + "AVI " + bon.substr(12)},
      {"stéréo", riff({{"fmt ", fmt(1, 2, 16000, 16)}, {"data", donnees}})},
      {"8 bits", riff({{"fmt ", fmt(1, 1, 16000, 8)}, {"data", donnees}})},
      {"flottants", riff({{"fmt ", fmt(3, 1, 16000, 32)}, {"data", donnees}})},
      {"fmt trop court", riff({{"fmt ", fmt(1, 1, 16000, 16).substr(0, 14)}, {"data", donnees}})},
      {"données avant fmt", riff({{"data", donnees}, {"fmt ", fmt(1, 1, 16000, 16)}})},
      {"pas de données", riff({{"fmt ", fmt(1, 1, 16000, 16)}})},
      {"fmt coupé par la fin du fichier", bon.substr(0, 30)},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_FALSE(lire_wav(c.octets).has_value());
  }
}

}  // namespace
}  // namespace nerio
