// The total deadline of one exchange: a peer that trickles a byte at a time
// is never silent for long, and still given up when the deadline falls due.
#include <gtest/gtest.h>

#include <chrono>

#include "net/http.h"
#include "peers/goutte_peer.h"

namespace nerio::net {
namespace {

using namespace std::chrono_literals;
using Horloge = std::chrono::steady_clock;

TEST(DelaiTotal, un_pair_qui_s_egoutte_est_abandonne_a_l_echeance) {
  peers::GouttePeer goutte;
  for (const char* methode : {"GET", "POST"}) {
    SCOPED_TRACE(methode);
    Requete r;
    r.methode = methode;
    r.url = goutte.base() + "/";
    r.delai_donnees = 2s;
    r.delai_total = 250ms;
    const auto debut = Horloge::now();
    const Reponse rep = envoyer(r);
    const auto duree = Horloge::now() - debut;
    EXPECT_EQ(rep.issue, Issue::DelaiDepasse);
    EXPECT_TRUE(rep.total_depasse);
    EXPECT_EQ(rep.erreur, "délai dépassé : échange non terminé au bout de 250 ms");
    EXPECT_GE(duree, 250ms);
    EXPECT_LT(duree, 2s);
  }
}

// Without a total deadline the silence limit stays what ends a silent peer,
// reported as it always was.
TEST(DelaiTotal, le_silence_reste_dit_comme_avant) {
  peers::GouttePeer lent(" ", 2s);
  Requete r;
  r.url = lent.base() + "/";
  r.delai_donnees = 200ms;
  r.delai_total = 5s;
  const Reponse rep = envoyer(r);
  EXPECT_EQ(rep.issue, Issue::DelaiDepasse);
  EXPECT_FALSE(rep.total_depasse);
  EXPECT_EQ(rep.erreur, "délai dépassé : aucune donnée reçue à temps");
}

}  // namespace
}  // namespace nerio::net
