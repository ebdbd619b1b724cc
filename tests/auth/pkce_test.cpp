// The PKCE values, the hash under them and the two base64 alphabets.
#include "auth/pkce.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "auth/base64.h"
#include "auth/sha256.h"
#include "peers/oauth_peer.h"

namespace nerio::auth {
namespace {

std::string hex(const std::string& s) {
  static constexpr char c[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char b : s) out += {c[b >> 4], c[b & 15]};
  return out;
}

TEST(Sha256, vecteurs_publies) {
  const std::pair<std::string, const char*> cas[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& [message, attendu] : cas) EXPECT_EQ(hex(sha256(message)), attendu) << message.size();
}

// Every length around the block and padding boundaries, against the
// independent implementation the OAuth peer uses.
TEST(Sha256, longueurs_aux_bords_des_blocs) {
  for (std::size_t n = 0; n <= 200; ++n) {
    std::string m;
    for (std::size_t i = 0; i < n; ++i) m.push_back(static_cast<char>(i * 37 + 11));
    EXPECT_EQ(sha256(m), peers::_oauth::sha256(m)) << n;
  }
}

TEST(Pkce, exemple_de_la_norme) {
  EXPECT_EQ(defi_s256("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(Pkce, verificateurs_et_etats_frais_et_bien_formes) {
  std::set<std::string> vus;
  for (int i = 0; i < 50; ++i) {
    const Pkce p = nouveau_pkce();
    EXPECT_TRUE(peers::_oauth::verificateur_valide(p.verificateur)) << p.verificateur;
    EXPECT_EQ(p.defi, peers::_oauth::base64url(peers::_oauth::sha256(p.verificateur)));
    const std::string etat = nouvel_etat();
    EXPECT_EQ(etat.size(), 43u);
    EXPECT_EQ(etat.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    EXPECT_TRUE(vus.insert(p.verificateur).second);
    EXPECT_TRUE(vus.insert(etat).second);
  }
}

TEST(Base64, deux_alphabets_et_aller_retour) {
  struct Cas {
    std::string octets;
    const char* standard;
    const char* url;
  };
  const Cas cas[] = {
      {"", "", ""},
      {"f", "Zg==", "Zg"},
      {"fo", "Zm8=", "Zm8"},
      {"foo", "Zm9v", "Zm9v"},
      {"\xfb\xff\xbf", "+/+/", "-_-_"},
      {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(base64(c.octets), c.standard);
    EXPECT_EQ(base64url(c.octets), c.url);
    EXPECT_EQ(depuis_base64(c.standard), c.octets);
    EXPECT_EQ(depuis_base64(c.url), c.octets);
  }
  std::string tous;
  for (int i = 0; i < 256; ++i) tous.push_back(static_cast<char>(i));
  EXPECT_EQ(depuis_base64(base64(tous)), tous);
  for (const char* faux : {"Zm9v!", "Z", "Zm 9v"}) EXPECT_EQ(depuis_base64(faux), std::nullopt) << faux;
}

}  // namespace
}  // namespace nerio::auth
