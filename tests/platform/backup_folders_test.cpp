// The folders "sauvegarde" uses when the settings name none.
#include <gtest/gtest.h>

#include "platform/backup_folders.h"
#include "testkit/env.h"

namespace nerio::platform {
namespace {

TEST(DossiersSauvegarde, ceux_de_la_plateforme) {
  test::VariableEnv home("HOME", "/home/quelqu_un");
  const DossiersCopie d = dossiers_sauvegarde_par_defaut("/donnees/neria/data");
#ifdef _WIN32
  // The folders the program has always copied between.
  EXPECT_EQ(d.application, "E:/quorvel-main");
  EXPECT_EQ(d.sauvegarde, "C:/NERIO");
#else
  // Those cannot exist here: the data folder, into ~/NERIO.
  EXPECT_EQ(d.application, "/donnees/neria/data");
  EXPECT_EQ(d.sauvegarde, "/home/quelqu_un/NERIO");
#endif
}

}  // namespace
}  // namespace nerio::platform
