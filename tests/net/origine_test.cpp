// The origin of an address as libcurl reads it, and where a key may go.
#include "net/origine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "net/http.h"
#include "peers/chat_peer.h"

namespace nerio::net {
namespace {

TEST(Origine, schema_hote_et_port_comme_libcurl_les_lit) {
  const struct {
    const char* adresse;
    const char* origine;  // nullptr: none
  } cas[] = {
      {"https://api.xiaomimimo.com/v1", "https://api.xiaomimimo.com:443"},
      {"https://API.XiaomiMimo.com:443/autre", "https://api.xiaomimimo.com:443"},
      {"http://127.0.0.1:11434/v1", "http://127.0.0.1:11434"},
      {"http://127.0.0.1/v1", "http://127.0.0.1:80"},
      {"HTTP://Localhost:8080", "http://localhost:8080"},
      {"http://[::1]:1234/v1", "http://[::1]:1234"},
      {"http://moi:secret@10.0.0.2:8000/v1", "http://10.0.0.2:8000"},
      {"ftp://127.0.0.1/v1", nullptr},
      {"127.0.0.1:11434/v1", nullptr},  // no scheme: not guessed
      {"", nullptr},
      {"http://", nullptr},
  };
  for (const auto& c : cas) {
    const auto o = origine_de(c.adresse);
    if (c.origine == nullptr) {
      EXPECT_FALSE(o.has_value()) << c.adresse;
    } else {
      ASSERT_TRUE(o.has_value()) << c.adresse;
      EXPECT_EQ(o->texte(), c.origine) << c.adresse;
    }
  }
}

// https anywhere, plain http only to this machine; a name that merely starts
// like a loopback address is somebody else's machine.
TEST(Origine, une_cle_ne_part_en_clair_que_vers_cette_machine) {
  const struct {
    const char* adresse;
    bool permis;
  } cas[] = {
      {"https://api.xiaomimimo.com/v1", true},
      {"https://10.0.0.2:8000/v1", true},
      {"http://127.0.0.1:11434/v1", true},
      {"http://127.8.9.10:80", true},
      {"http://localhost:8080/v1", true},
      {"http://[::1]:1234/v1", true},
      {"http://10.0.0.2:8000/v1", false},
      {"http://192.168.1.20:8000/v1", false},
      {"http://api.xiaomimimo.com/v1", false},
      {"http://127.0.0.1.nip.io/v1", false},
      {"http://localhost.exemple.com/v1", false},
      {"http://128.0.0.1/v1", false},
      {"http://127.0.0.1@10.0.0.2/v1", false},  // the host is what follows '@'
      {"http://[::2]:1234/v1", false},
      {"pas une adresse", false},
  };
  for (const auto& c : cas) {
    const std::string refus = refus_cle_en_clair(c.adresse);
    EXPECT_EQ(refus.empty(), c.permis) << c.adresse << ": " << refus;
    if (!c.permis && origine_de(c.adresse)) {
      EXPECT_THAT(refus, testing::StartsWith("une clé ne part jamais en clair vers http://")) << c.adresse;
    }
  }
}

// Whoever builds the request: no Authorization header leaves in clear, and
// without one the same address is reached as before.
TEST(Origine, l_envoi_http_refuse_une_autorisation_en_clair) {
  peers::ChatPeer peer;
  peer.modeles({"m"});
  Requete r;
  r.url = peer.base() + "/models";
  r.entetes = {{"Authorization", "Bearer sk-local"}};
  EXPECT_EQ(envoyer(r).statut, 200);  // loopback: allowed
  r.url = "http://10.255.255.1:9/v1/models";
  r.delai_connexion = std::chrono::milliseconds(2000);
  r.entetes = {{"authorization", "Bearer sk-loin"}};
  const Reponse refusee = envoyer(r);
  EXPECT_EQ(refusee.issue, Issue::Echec);
  EXPECT_THAT(refusee.erreur,
              testing::HasSubstr("une clé ne part jamais en clair vers http://10.255.255.1:9"));
}

}  // namespace
}  // namespace nerio::net
