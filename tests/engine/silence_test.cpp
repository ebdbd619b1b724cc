// "stop", "tais-toi", "silence": answered with nothing, before the rules.
#include "engine/silence.h"

#include <gtest/gtest.h>

#include "reply_bench.h"

namespace nerio {
namespace {

TEST(Silence, seuls_les_mots_d_arret_entiers_forment_une_demande) {
  for (const char* oui : {"stop", "Stop !", "  SILENCE. ", "tais-toi", "Tais toi", "Neria, tais-toi !",
                          "stop stop", "silence…", "STOP, Nerio"})
    EXPECT_TRUE(demande_de_silence(oui)) << oui;
  for (const char* non : {"", "stopper", "non-stop", "le silence des agneaux", "tais", "toi", "neria",
                          "arrête la musique", "stop ouvre youtube", "silencieux", "bus stop 12"})
    EXPECT_FALSE(demande_de_silence(non)) << non;
}

TEST(Silence, la_reponse_est_vide_et_aucune_regle_ni_l_ia_n_est_essayee) {
  Banc b;
  for (const char* m : {"stop", "Silence !", "tais-toi"}) {
    EXPECT_EQ(b.dire(m), "") << m;
  }
  EXPECT_TRUE(b.questions_ia.empty());
  EXPECT_TRUE(b.actions.urls.empty());
  // A sentence that only holds the word is answered as usual.
  EXPECT_EQ(b.dire("ouvre youtube stop"), "✅ YOUTUBE ouvert!");
}

}  // namespace
}  // namespace nerio
