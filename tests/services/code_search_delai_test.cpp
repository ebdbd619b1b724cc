// The repository search against a server that sends a byte now and then
// without end: given up at its total deadline, as a silence would be.
#include <gtest/gtest.h>

#include <chrono>

#include "peers/goutte_peer.h"
#include "services/code_search.h"
#include "testkit/console.h"

namespace nerio {
namespace {

using namespace std::chrono_literals;

TEST(RechercheDelaiTotal, reponse_qui_s_egoutte_abandonnee_au_delai_total) {
  peers::GouttePeer goutte;
  OptionsGithub o;
  o.api_base = goutte.base();
  o.delai_donnees = 5s;
  o.delai_total = 300ms;
  test::ConsoleCapturee console;
  const auto debut = std::chrono::steady_clock::now();
  EXPECT_TRUE(chercher_code_github("json", 5, o).empty());
  const auto duree = std::chrono::steady_clock::now() - debut;
  EXPECT_GE(duree, 300ms);
  EXPECT_LT(duree, 3s);
  EXPECT_NE(console.texte().find("délai dépassé"), std::string::npos) << console.texte();
}

}  // namespace
}  // namespace nerio
