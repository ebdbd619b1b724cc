// The speech, HTTP and cipher libraries opened at their first use, linked as
// the window program is. Built twice: with the real libraries, and with names
// that do not exist (a machine without them), where each use fails the way its
// caller already reports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "auth/loopback_listener.h"
#include "net/http.h"
#include "platform/secret_store.h"
#include "voice/audio_output.h"
#include "voice/espeak_engine.h"
#include "voice/flac.h"

namespace nerio {
namespace {

bool ouverte(const std::string& fragment) {
  std::ifstream maps("/proc/self/maps");
  std::string ligne;
  while (std::getline(maps, ligne))
    if (ligne.find(fragment) != std::string::npos) return true;
  return false;
}

const char* const BIBLIOTHEQUES[] = {"libcurl",   "libespeak-ng",   "libportaudio", "libFLAC",        "libsecret",
                                     "libcrypto", "libcpp-httplib", "libssl",       "libneria_ecoute"};

class SortieMuette : public SortieAudio {
 public:
  void ouvrir(int) override {}
  void ecrire(std::span<const std::int16_t> e) override { ecrits += e.size(); }
  void terminer() override {}
  void interrompre() noexcept override {}
  std::size_t ecrits = 0;
};

// Runs first (gtest keeps file order): nothing was opened before any use.
TEST(ChargementDiffere, aucune_bibliotheque_ouverte_avant_usage) {
  for (const char* b : BIBLIOTHEQUES) EXPECT_FALSE(ouverte(b)) << b;
}

#ifndef NERIA_BIBLIOTHEQUES_ABSENTES

// The sign-in's loopback listener serves as the local server: the HTTP client
// brings it the redirect a browser would.
TEST(ChargementDiffere, ecoute_et_http_ouvrent_leurs_bibliotheques_et_se_repondent) {
  auth::EcouteurBoucle ecouteur("etat-essai");
  EXPECT_TRUE(ouverte("libneria_ecoute"));
  net::Requete r;
  r.url = ecouteur.adresse_retour() + "?state=etat-essai&code=code-essai";
  r.entetes = {{"X-Essai", "1"}};
  const net::Reponse rep = net::envoyer(r);
  EXPECT_EQ(rep.issue, net::Issue::Statut) << rep.erreur;
  EXPECT_EQ(rep.statut, 200);
  EXPECT_THAT(rep.corps, testing::HasSubstr("Neria a reçu la réponse de Google"));
  EXPECT_TRUE(ouverte("libcurl"));
  const auth::RetourNavigateur retour = ecouteur.attendre();
  EXPECT_EQ(retour.code, "code-essai");
  EXPECT_EQ(retour.erreur, "");
}

TEST(ChargementDiffere, flac_et_espeak_ouverts_et_utilises) {
  std::vector<std::int16_t> son(1600);
  for (std::size_t i = 0; i < son.size(); ++i) son[i] = static_cast<std::int16_t>((i % 40) * 500 - 10000);
  const auto flac = encoder_flac(son, 16000);
  ASSERT_TRUE(flac);
  EXPECT_EQ(flac->substr(0, 4), "fLaC");

  auto sortie = std::make_unique<SortieMuette>();
  SortieMuette* vue = sortie.get();
  EspeakEngine moteur(std::move(sortie));
  EXPECT_GT(moteur.voix().size(), 5u);
  moteur.dire("bonjour");
  EXPECT_GT(vue->ecrits, 1000u);
  EXPECT_TRUE(ouverte("libFLAC"));
  EXPECT_TRUE(ouverte("libespeak-ng"));
}

bool avec_libsecret() {
  return std::string(NERIA_SONAME_SECRET).find("libsecret") != std::string::npos;
}

// Under a test keyring (tests/auth/with-keyring) the Secret Service answers.
bool trousseau() {
  return std::getenv("NERIA_TEST_KEYRING") != nullptr;
}

// A round trip through the Secret Service: the name and value pairs reach it
// as the schema types them, so the key stored is the key found again.
TEST(ChargementDiffere, secret_scelle_et_descelle) {
  if (!avec_libsecret()) GTEST_SKIP() << "built without libsecret";
  const platform::SecretScelle s = platform::sceller_secret("essai-differe", "jeton tres secret");
  EXPECT_TRUE(ouverte("libsecret"));
  if (s.protection == platform::Protection::Systeme) {
    EXPECT_TRUE(ouverte("libcrypto"));
  }
  if (!trousseau()) {
    EXPECT_EQ(s.protection, platform::Protection::Permissions);
    GTEST_SKIP() << "no Secret Service here: only the opening is checked";
  }
  ASSERT_EQ(s.protection, platform::Protection::Systeme);
  EXPECT_EQ(platform::desceller_secret("essai-differe", s.octets), "jeton tres secret");
  EXPECT_FALSE(platform::desceller_secret("autre-usage", s.octets));
}

#else

TEST(ChargementDiffere, sans_les_bibliotheques_chaque_usage_echoue_comme_prevu) {
  try {
    auth::EcouteurBoucle ecouteur("etat-essai");
    ADD_FAILURE() << "listening without the server module";
  } catch (const auth::ErreurConnexion& e) {
    EXPECT_EQ(e.genre(), auth::ErreurConnexion::Genre::Composant);
    EXPECT_STREQ(e.what(), "serveur HTTP local absent de cette installation");
  }
  net::Requete r;
  r.url = "http://127.0.0.1:9/";
  const net::Reponse rep = net::envoyer(r);
  EXPECT_EQ(rep.issue, net::Issue::Echec);
  EXPECT_EQ(rep.erreur, "initialisation de libcurl impossible");
  std::vector<std::int16_t> son(1600, 100);
  EXPECT_FALSE(encoder_flac(son, 16000));
  EXPECT_THROW(EspeakEngine(std::make_unique<SortieMuette>()), std::runtime_error);
  EXPECT_THROW(sortie_portaudio(), std::runtime_error);
  // No Secret Service to seal with: the owner-only file, as on a machine without one.
  EXPECT_EQ(platform::sceller_secret("essai-differe", "jeton").protection, platform::Protection::Permissions);
}

#endif

}  // namespace
}  // namespace nerio
