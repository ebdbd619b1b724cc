// The shell's open action on Windows: its result is checked, so an address
// that nothing handles is a failure with its reason, as on Linux.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/shell_execute_win.h"
#include "platform/shell_open.h"
#include "testkit/temp_dir.h"

namespace nerio::platform {
namespace {

TEST(OuvertureShell, un_schema_que_rien_ne_gere_est_un_echec_avec_sa_raison) {
  for (const wchar_t* cible : {L"neria-sans-gestionnaire:essai", L"neria-sans-gestionnaire://hote/chemin"}) {
    const Ouverture r = ouvrir_par_le_shell(cible);
    EXPECT_FALSE(r.ok);
    EXPECT_THAT(r.raison, testing::StartsWith("ShellExecute a échoué: "));
    EXPECT_THAT(r.raison, testing::HasSubstr("(code "));
  }
}

TEST(OuvertureShell, un_dossier_absent_n_est_pas_remis_au_shell) {
  test::TempDir d;
  const Ouverture r = ouvrir_dossier(d / "absent");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.raison, "pas un dossier");
}

}  // namespace
}  // namespace nerio::platform
