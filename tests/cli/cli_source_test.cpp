// neria-cli and the model server of the settings: --json says what answered
// each reply, and the address comes from the environment, then .env, then
// the settings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/json_file.h"
#include "core/settings.h"
#include "peers/chat_peer.h"
#include "testkit/lignes.h"
#include "testkit/process.h"
#include "testkit/temp_dir.h"

namespace nerio {
namespace {

using peers::Comportement;
using test::en_lignes;

class CliSource : public testing::Test {
 protected:
  test::TempDir dir;

  // Standard output; no key and no address in the environment unless `env` gives them.
  std::string lancer(std::vector<std::string> args, const std::string& entree = "",
                     std::vector<std::string> env = {}) {
    std::ofstream(dir / "stdin", std::ios::binary) << entree;
    args.insert(args.begin(), NERIA_CLI_PATH);
    env.insert(env.begin(), {"MIMO_API_KEY", "MIMO_API_BASE", "NERIA_SOURCE_DIR=" + dir.path().string()});
    const auto code = test::executer({args, env, dir / "stdin", dir / "stdout", dir / "stderr"});
    EXPECT_EQ(code, 0) << lire_fichier(dir / "stderr").value_or("");
    return lire_fichier(dir / "stdout").value_or("");
  }
  std::vector<nlohmann::ordered_json> json(const std::string& entree, std::vector<std::string> env = {}) {
    std::istringstream in(lancer({"--json"}, entree, std::move(env)));
    std::vector<nlohmann::ordered_json> lignes;
    for (std::string l; std::getline(in, l);) lignes.push_back(nlohmann::ordered_json::parse(l));
    return lignes;
  }
};

TEST_F(CliSource, json_donne_la_source_et_le_temps_de_chaque_reponse) {
  peers::ChatPeer peer;
  peer.ajouter(Comportement::contenu("Réponse du modèle local"));
  lancer({"--set", "ia_adresse=" + peer.base()});
  lancer({"--set", "ia_modele=llama3.2"});
  const auto l = json("quelle heure est-il\nQui était Napoléon ?\nzzz qqq\n<script>x</script>\n");
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0]["source"],
            nlohmann::ordered_json::parse(R"({"genre":"regle","regle":6,"declencheur":"heure"})"));
  EXPECT_EQ(l[1]["source"],
            nlohmann::ordered_json::parse(R"({"genre":"table","cle":"napoleon_bonaparte","passe":"alias"})"));
  EXPECT_EQ(l[2]["reply"], "Réponse du modèle local");
  EXPECT_EQ(l[2]["source"]["genre"], "modele");
  EXPECT_EQ(l[2]["source"]["modele"], "llama3.2");
  EXPECT_LE(l[2]["source"]["premier_morceau_ms"].get<long long>(), l[2]["ms"].get<long long>());
  EXPECT_EQ(l[3]["reply"], "⚠️ Entrée invalide.");
  EXPECT_EQ(l[3]["source"],
            nlohmann::ordered_json::parse(R"({"genre":"tout_fait","detail":"entrée refusée"})"));
  for (const auto& ligne : l) {
    ASSERT_TRUE(ligne["ms"].is_number_integer()) << ligne;
    EXPECT_GE(ligne["ms"].get<long long>(), 0);
    // The reply's own member is unchanged: the first, a text.
    EXPECT_EQ(ligne.begin().key(), "reply");
  }
  ASSERT_EQ(peer.nombre_requetes(), 1u);
  EXPECT_EQ(peer.requetes()[0].entete("Authorization"), std::nullopt);  // a local server, no key
}

TEST_F(CliSource, sans_cle_ni_serveur_le_texte_fixe_et_sa_source) {
  const auto l = json("zzz qqq\n");
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0]["reply"], "🔐 L'IA doit être connectée par le propriétaire du service.");
  EXPECT_EQ(l[0]["source"],
            nlohmann::ordered_json::parse(R"({"genre":"tout_fait","detail":"IA non connectée"})"));
}

// --set turns the precise reading on; the scored words then leave the
// question to the model, and --json says which pass of the table answered.
TEST_F(CliSource, comprehension_precise_par_set_et_la_passe_de_la_table) {
  peers::ChatPeer peer;
  peer.par_defaut(Comportement::contenu("Réponse du modèle local"));
  lancer({"--set", "ia_adresse=" + peer.base()});
  const std::string messages = "le silence des agneaux\nc'est quoi la lune?\n";
  const auto avant = json(messages);
  ASSERT_EQ(avant.size(), 2u);
  EXPECT_EQ(avant[0]["source"],
            nlohmann::ordered_json::parse(R"({"genre":"table","cle":"eau","passe":"mots"})"));
  EXPECT_EQ(avant[1]["source"],
            nlohmann::ordered_json::parse(R"({"genre":"table","cle":"tu_peux_faire_quoi","passe":"mots"})"));
  lancer({"--set", "comprehension_precise=true"});
  EXPECT_NE(
      lire_fichier(dir / ".nerio_data" / "config.json").value_or("").find("\"comprehension_precise\": true"),
      std::string::npos);
  const auto apres = json(messages);
  ASSERT_EQ(apres.size(), 2u);
  EXPECT_EQ(apres[0]["reply"], "Réponse du modèle local");
  EXPECT_EQ(apres[0]["source"]["genre"], "modele");
  EXPECT_EQ(apres[1]["source"],
            nlohmann::ordered_json::parse(R"({"genre":"table","cle":"lune","passe":"phrase"})"));
  EXPECT_EQ(peer.nombre_requetes(), 1u);
}

TEST_F(CliSource, l_adresse_vient_de_l_environnement_puis_du_fichier_env_puis_du_reglage) {
  peers::ChatPeer reglage, fichier, environnement;
  reglage.par_defaut(Comportement::contenu("réglage"));
  fichier.par_defaut(Comportement::contenu("fichier"));
  environnement.par_defaut(Comportement::contenu("environnement"));
  lancer({"--set", "ia_adresse=" + reglage.base()});
  EXPECT_EQ(lancer({"-m", "zzz qqq"}), en_lignes("réglage\n"));
  std::ofstream(dir / ".env") << "MIMO_API_BASE=" << fichier.base() << "\n";
  EXPECT_EQ(lancer({"-m", "zzz qqq"}), en_lignes("fichier\n"));
  EXPECT_EQ(lancer({"-m", "zzz qqq"}, "", {"MIMO_API_BASE=" + environnement.base()}),
            en_lignes("environnement\n"));
  // A key from .env goes as a bearer to whichever server is in use.
  std::ofstream(dir / ".env", std::ios::app) << "MIMO_API_KEY=sk-du-fichier-42\n";
  EXPECT_EQ(lancer({"-m", "zzz qqq"}), en_lignes("fichier\n"));
  EXPECT_EQ(fichier.requetes().back().entete("Authorization"), "Bearer sk-du-fichier-42");
  EXPECT_EQ(reglage.nombre_requetes(), 1u);
  EXPECT_EQ(environnement.nombre_requetes(), 1u);
}

}  // namespace
}  // namespace nerio
