// The recognition request against a server that sends a byte now and then
// without end: given up at its total deadline.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "peers/goutte_peer.h"
#include "voice/web_speech.h"

namespace nerio {
namespace {

using namespace std::chrono_literals;

TEST(ReconnaissanceDelaiTotal, reponse_qui_s_egoutte_abandonnee_au_delai_total) {
  peers::GouttePeer goutte;
  OptionsReconnaissance o;
  o.api_key = "cle-essai";
  o.url = goutte.base() + "/v1/speech:recognize";
  o.delai_donnees = 5s;
  o.delai_total = 300ms;
  const std::vector<std::int16_t> phrase(1600, 1000);
  const auto debut = std::chrono::steady_clock::now();
  EXPECT_EQ(reconnaitre_phrase(phrase, 16000, "fr-FR", o), std::nullopt);
  const auto duree = std::chrono::steady_clock::now() - debut;
  EXPECT_GE(duree, 300ms);
  EXPECT_LT(duree, 3s);
}

}  // namespace
}  // namespace nerio
