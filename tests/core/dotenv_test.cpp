#include "core/dotenv.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/environment.h"
#include "testkit/temp_dir.h"

namespace nerio {
namespace {

using Paires = std::vector<std::pair<std::string, std::string>>;

TEST(Dotenv, lit_les_conventions_usuelles_et_saute_le_reste) {
  const std::string contenu =
      "\xEF\xBB\xBF# comment\n"
      "\n"
      "SIMPLE=valeur\n"
      "  ESPACES  =  avec blancs  \n"
      "export EXPORTE=oui\n"
      "DOUBLE=\"a b # pas un commentaire\"\n"
      "SIMPLE_Q='c\\nd'\n"
      "ECHAPPE=\"x\\ny\"\n"
      "COMMENTE=val # commentaire\n"
      "VIDE=\n"
      "ceci n'est pas une ligne\n"
      "=sans_nom\n"
      "1CHIFFRE=non\n"
      "NON_FERME=\"jamais\n"
      "CRLF=fin\r\n"
      "DERNIER=ok";
  const Paires attendu = {
      {"SIMPLE", "valeur"},  {"ESPACES", "avec blancs"},
      {"EXPORTE", "oui"},    {"DOUBLE", "a b # pas un commentaire"},
      {"SIMPLE_Q", "c\\nd"}, {"ECHAPPE", "x\ny"},
      {"COMMENTE", "val"},   {"VIDE", ""},
      {"CRLF", "fin"},       {"DERNIER", "ok"},
  };
  Paires lu = analyser_dotenv(contenu);
  EXPECT_EQ(lu, attendu);
}

TEST(Dotenv, ne_remplace_jamais_une_variable_deja_definie) {
  test::TempDir d;
  std::ofstream(d / ".env") << "NERIA_T_DEJA=fichier\nNERIA_T_NOUVELLE= ajoutee \n";
  ASSERT_TRUE(platform::definir_env("NERIA_T_DEJA", "environnement"));
  EXPECT_EQ(charger_dotenv(d / ".env"), 1u);
  EXPECT_EQ(platform::lire_env("NERIA_T_DEJA"), "environnement");
  EXPECT_EQ(platform::lire_env("NERIA_T_NOUVELLE"), "ajoutee");
}

TEST(Dotenv, fichier_absent_ou_binaire_n_ajoute_rien_sans_erreur) {
  test::TempDir d;
  EXPECT_EQ(charger_dotenv(d / "absent.env"), 0u);
  std::ofstream(d / "bin.env", std::ios::binary) << std::string("\x00\xff\x01=\x02\n\xfe", 7);
  EXPECT_EQ(charger_dotenv(d / "bin.env"), 0u);
}

}  // namespace
}  // namespace nerio
