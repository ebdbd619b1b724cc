// Black-box tests of neria-cli: the real program, a scratch source tree.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "core/json_file.h"
#include "core/settings.h"
#include "engine/knowledge.h"
#include "peers/chat_peer.h"
#include "testkit/correspond.h"
#include "testkit/lignes.h"
#include "testkit/process.h"
#include "testkit/temp_dir.h"

namespace nerio {
namespace {

using test::en_lignes;

struct Sortie {
  int code = -1;
  std::string out;
  std::string err;
};

class Cli : public testing::Test {
 protected:
  test::TempDir dir;

  // Runs neria-cli with the scratch tree as its source folder and no key in
  // the environment unless `env` sets one ("NOM=valeur").
  Sortie lancer(std::vector<std::string> args, const std::string& entree = "",
                std::vector<std::string> env = {}) {
    std::ofstream(dir / "stdin", std::ios::binary) << entree;
    args.insert(args.begin(), NERIA_CLI_PATH);
    env.insert(env.begin(), {"MIMO_API_KEY", "MIMO_API_BASE", "NERIA_SOURCE_DIR=" + dir.path().string()});
    Sortie s;
    s.code = test::executer({args, env, dir / "stdin", dir / "stdout", dir / "stderr"}).value_or(-1);
    s.out = lire_fichier(dir / "stdout").value_or("");
    s.err = lire_fichier(dir / "stderr").value_or("");
    return s;
  }
  std::string fichier(const std::string& nom) {
    return lire_fichier(dir / ".nerio_data" / nom).value_or("<absent>");
  }
};

TEST_F(Cli, set_langue_de_ecrit_les_octets_exacts) {
  const Sortie s = lancer({"--set", "langue=de"});
  ASSERT_EQ(s.code, 0) << s.err;
  EXPECT_EQ(s.out, "");
  EXPECT_THAT(s.err, testing::HasSubstr("⚙️ langue = de"));
  Valeur attendu = config_par_defaut();
  attendu["langue"] = "de";
  EXPECT_EQ(fichier("config.json"), config_en_texte(attendu));
  EXPECT_THAT(fichier("config.json"),
              testing::HasSubstr(en_lignes("{\n  \"voix_active\": true,\n  \"volume\": 0.95,\n")));
  EXPECT_THAT(fichier("config.json"), testing::HasSubstr(en_lignes("  \"langue\": \"de\",\n")));
}

TEST_F(Cli, set_lit_un_litteral_json_ou_un_texte) {
  ASSERT_EQ(lancer({"--set", "volume=0.5"}).code, 0);
  ASSERT_EQ(lancer({"--set", "voix_active=false"}).code, 0);
  ASSERT_EQ(lancer({"--set", "mot_activation=\"salut é\""}).code, 0);
  EXPECT_EQ(lancer({"--set", "nouvelle=yo"}).code, 2);  // not a setting
  const std::string c = fichier("config.json");
  EXPECT_THAT(c, testing::HasSubstr("\"volume\": 0.5,"));
  EXPECT_THAT(c, testing::HasSubstr("\"voix_active\": false,"));
  EXPECT_THAT(c, testing::HasSubstr("\"mot_activation\": \"salut \\u00e9\","));
  EXPECT_THAT(c, testing::Not(testing::HasSubstr("nouvelle")));
  EXPECT_EQ(lancer({"--set", "sans_egal"}).code, 2);
}

TEST_F(Cli, aide_donne_chaque_reglage_avec_ses_valeurs_et_son_defaut) {
  const Sortie s = lancer({"--help"});
  ASSERT_EQ(s.code, 0) << s.err;
  EXPECT_THAT(s.out, testing::HasSubstr("--set cle=valeur"));
  for (const auto& d : REGLAGES) EXPECT_THAT(s.out, testing::HasSubstr("\n  " + std::string(d.cle) + " "));
  for (const char* ligne :
       {"  volume                  réel de 0 à 1 [0.95]",
        "  vitesse                 entier de 100 à 250 (mots par minute) [158]",
        "  langue                  fr, en, es, de, pl, it [fr]", "  voix_active             true ou false [true]",
        "  mot_activation          texte [yo nerio]"}) {
    EXPECT_THAT(s.out, testing::HasSubstr(ligne));
  }
  // Every value starts in one column, at least two spaces past its key, the
  // longest keys included.
  std::set<std::size_t> colonnes;
  for (const auto& d : REGLAGES) {
    const std::string debut = "\n  " + std::string(d.cle);
    const std::size_t p = s.out.find(debut + " ");
    ASSERT_NE(p, std::string::npos) << d.cle;
    const std::size_t apres_cle = p + debut.size();
    const std::size_t valeur = s.out.find_first_not_of(' ', apres_cle);
    EXPECT_GE(valeur - apres_cle, 2U) << d.cle;
    colonnes.insert(valeur - p);
  }
  EXPECT_EQ(colonnes.size(), 1U);
}

TEST_F(Cli, message_unique_et_journal_de_demarrage) {
  const Sortie s = lancer({"-m", "qui es tu"});
  ASSERT_EQ(s.code, 0) << s.err;
  EXPECT_EQ(s.out, en_lignes("C'est NERIO! ⚡ Ton assistant IA!\n"));
  EXPECT_THAT(fichier("security.log"),
              test::Correspond("\\[[-0-9]{10} [:0-9]{8}\\] INIT: Clé Mimo absente de l'environnement" +
                               std::string(fin_de_ligne())));
  EXPECT_FALSE(std::filesystem::exists(dir / ".nerio_data" / "config.json"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / ".private"));
}

TEST_F(Cli, cle_du_fichier_env_masquee_et_l_environnement_gagne) {
  std::ofstream(dir / ".env") << "# clé du service\nexport MIMO_API_KEY=\" sk-fichier-123456 \"\n";
  ASSERT_EQ(lancer({"-m", "merci"}).code, 0);
  ASSERT_EQ(lancer({"-m", "merci"}, "", {"MIMO_API_KEY=  sk-environ-abcdef  "}).code, 0);
  const std::string log = fichier("security.log");
  EXPECT_THAT(log, testing::HasSubstr(en_lignes("INIT: Clé API chargée: sk*************56\n")));
  EXPECT_THAT(log, testing::HasSubstr(en_lignes("INIT: Clé API chargée: sk*************ef\n")));
  EXPECT_THAT(log, testing::Not(testing::HasSubstr("fichier-12")));
}

// Each input line is held to what the window's entry takes: a longer one
// gets a French error line of its own and is never kept whole; the lines
// after it are answered as usual.
TEST_F(Cli, json_une_ligne_trop_longue_a_sa_ligne_d_erreur_et_la_suite_repond) {
  const std::string tres_longue(3 << 20, 'a');  // past the bytes kept
  const std::string trop_de_caracteres = [] {   // within the bytes, past the characters
    std::string t;
    for (int i = 0; i < 32768; ++i) t += "é";
    return t;
  }();
  const std::string juste(32767, 'z');
  const Sortie s =
      lancer({"--json"}, tres_longue + "\nqui es tu\n" + trop_de_caracteres + "\n" + juste + "\nqui es tu");
  ASSERT_EQ(s.code, 0) << s.err;
  std::istringstream lignes(s.out);
  std::vector<nlohmann::json> sorties;
  for (std::string l; std::getline(lignes, l);) sorties.push_back(nlohmann::json::parse(l));
  ASSERT_EQ(sorties.size(), 5u) << s.out.substr(0, 500);
  for (std::size_t i : {0u, 2u}) {
    EXPECT_TRUE(sorties[i]["reply"].is_null()) << i;
    EXPECT_EQ(sorties[i]["erreur"],
              "❌ Message trop long : 32767 caractères au plus, comme dans la fenêtre. Il n'a pas été lu.");
  }
  EXPECT_EQ(sorties[1]["reply"], "C'est NERIO! ⚡ Ton assistant IA!");
  EXPECT_TRUE(sorties[3]["reply"].is_string());  // the longest a message may be is answered
  EXPECT_EQ(sorties[4]["reply"], "C'est NERIO! ⚡ Ton assistant IA!");
}

// The key read from standard input is stored as the settings page stores it
// (DPAPI on Windows; without a keyring, an owner-only file elsewhere), for the
// address in use; the model there then gets it, and an empty line removes it.
TEST_F(Cli, set_key_lit_l_entree_et_le_modele_recoit_la_cle) {
  peers::ChatPeer peer;
  peer.par_defaut(peers::Comportement::contenu("Réponse du pair"));
  const std::vector<std::string> sans_trousseau = {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY",
                                                   "MIMO_API_BASE=" + peer.base()};
  const Sortie s = lancer({"--set-key"}, "  sk-stockee-0123456789  \n", sans_trousseau);
  ASSERT_EQ(s.code, 0) << s.err;
  const auto chemin = dir / ".private" / "ia_cle.json";
  EXPECT_THAT(s.out, testing::Not(testing::HasSubstr("sk-stockee")));
  const auto fichiers_cles = Valeur::parse(lire_fichier(chemin).value_or("{}"));
  ASSERT_EQ(fichiers_cles.value("cles", Valeur::array()).size(), 1u) << fichiers_cles.dump();
  const Valeur fichier_cle = fichiers_cles["cles"][0];
  EXPECT_EQ(fichier_cle.value("origine", ""), peer.base().substr(0, peer.base().size() - 3));
#ifdef _WIN32
  EXPECT_THAT(s.out, testing::HasSubstr("scellée par le système (dpapi)"));
  EXPECT_EQ(fichier_cle.value("protection", ""), "dpapi");
  EXPECT_THAT(fichier_cle.dump(), testing::Not(testing::HasSubstr("sk-stockee")));
#else
  EXPECT_THAT(s.out, testing::HasSubstr("fichier réservé à l'utilisateur"));
  EXPECT_EQ(fichier_cle.value("protection", ""), "permissions");
  EXPECT_EQ(fichier_cle.value("cle", ""), "sk-stockee-0123456789");
  EXPECT_EQ(std::filesystem::status(chemin).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif

  const Sortie r = lancer({"-m", "explique la photosynthèse des cactus"}, "", sans_trousseau);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_THAT(r.out, testing::HasSubstr("Réponse du pair"));
  ASSERT_EQ(peer.nombre_requetes(), 1U);
  EXPECT_EQ(peer.requetes()[0].entete("Authorization").value_or(""), "Bearer sk-stockee-0123456789");

  const Sortie vide = lancer({"--set-key"}, "\n", sans_trousseau);
  ASSERT_EQ(vide.code, 0) << vide.err;
  EXPECT_THAT(vide.out, testing::HasSubstr("Clé retirée"));
  EXPECT_FALSE(std::filesystem::exists(chemin));
}

TEST_F(Cli, json_une_reponse_par_ligne_dans_l_ordre) {
  std::mt19937 gen(7);
  std::string octets(10000, '\0');
  for (char& c : octets) {
    c = static_cast<char>(gen());
    if (c == '\n') c = ' ';
  }
  const Sortie s =
      lancer({"--json"}, "qui es tu\n   \nouvre la fenêtre de la lune\n" + octets + "\nau revoir\n");
  ASSERT_EQ(s.code, 0) << s.err;
  std::istringstream in(s.out);
  std::vector<Valeur> lignes;
  for (std::string l; std::getline(in, l);) lignes.push_back(Valeur::parse(l));
  ASSERT_EQ(lignes.size(), 5u) << s.out;
  EXPECT_EQ(lignes[0]["reply"], "C'est NERIO! ⚡ Ton assistant IA!");
  EXPECT_EQ(lignes[1]["reply"], "⚠️ Entrée invalide.");
  for (const auto& e : KNOWLEDGE()) {
    if (e.cle == "lune") {
      EXPECT_EQ(lignes[2]["reply"], std::string(e.reponse));
    }
  }
  EXPECT_TRUE(lignes[3]["reply"].is_string());
  EXPECT_EQ(lignes[4]["reply"], "À bientôt! 👋");
}

TEST_F(Cli, voix_sans_serveur_audio_repond_quand_meme) {
  // No audio server: speech fails for that text and recognition gives nothing.
  const std::string sans_audio = "PULSE_SERVER=unix:/nonexistent/socket";
  const Sortie parle = lancer({"--speak", "-m", "qui es tu"}, "", {sans_audio});
  EXPECT_EQ(parle.code, 0) << parle.err;
  EXPECT_EQ(parle.out, en_lignes("C'est NERIO! ⚡ Ton assistant IA!\n"));
  const Sortie ecoute = lancer({"--listen"}, "", {sans_audio});
  // Nothing recorded: a French reason on standard error, and a failure code.
  EXPECT_EQ(ecoute.code, 1) << ecoute.err;
  EXPECT_EQ(ecoute.out, "");
  EXPECT_THAT(ecoute.err, testing::HasSubstr("❌ Écoute impossible: "));
  // The sound libraries' probing says nothing; one plain line says what matters.
  for (const Sortie* s : {&parle, &ecoute}) {
    for (const char* bruit : {"ALSA", "alsa", "jack", "Jack", "JACK"}) {
      EXPECT_EQ(s->err.find(bruit), std::string::npos) << s->err;
    }
  }
#ifndef _WIN32
  // SAPI speaks without any audio server: only here is there no output.
  EXPECT_EQ(parle.err, en_lignes("🔇 Aucune sortie audio : les réponses ne sont pas lues à voix haute.\n"));
#endif
}

TEST_F(Cli, dossier_de_donnees_impossible_arrete_le_demarrage) {
  std::ofstream(dir / ".nerio_data") << "un fichier, pas un dossier";
  const Sortie s = lancer({"-m", "salut"});
  EXPECT_NE(s.code, 0);
  EXPECT_EQ(s.out, "");
  EXPECT_THAT(s.err, testing::HasSubstr((dir / ".nerio_data").string()));
}

TEST_F(Cli, set_refuse_une_valeur_trop_imbriquee_ou_du_mauvais_type_sans_rien_ecrire) {
  struct Cas {
    std::string argument;
    const char* message;
  };
  const Cas cas[] = {
      {"x=" + std::string(4000, '[') + std::string(4000, ']'), "plus de 255 niveaux"},  // 8 KB
      {"x=" + std::string(45000, '['), "plus de 255 niveaux"},
      {"volume=abc", "volume: un nombre réel attendu, pas abc"},
      {"vitesse=1.5", "un nombre entier"},
      {"voix_active=peut-etre", "un booléen"},
  };
  for (const auto& c : cas) {
    const Sortie s = lancer({"--set", c.argument});
    EXPECT_EQ(s.code, 2) << c.message;
    EXPECT_THAT(s.err, testing::HasSubstr(c.message));
    EXPECT_THAT(s.err, testing::Not(testing::HasSubstr("Usage")));
    EXPECT_EQ(fichier("config.json"), "<absent>") << c.message;
  }
}

// A key outside the settings table is refused before anything starts: the
// known keys are listed, the value (often a secret) is neither printed nor
// written anywhere.
TEST_F(Cli, set_d_une_cle_inconnue_refusee_sans_rien_montrer_ni_ecrire) {
  for (const char* argument : {"ia_cle=sk-secret-a1b2c3d4e5", "cle=sk-secret-a1b2c3d4e5",
                               "nouvelle=[1, {\"a\": \"sk-secret-a1b2c3d4e5\"}]"}) {
    SCOPED_TRACE(argument);
    const Sortie s = lancer({"--set", argument});
    EXPECT_EQ(s.code, 2);
    EXPECT_THAT(s.err, testing::HasSubstr("réglage inconnu: "));
    EXPECT_THAT(s.err, testing::HasSubstr("réglages connus : voix_active, volume, vitesse, langue"));
    EXPECT_THAT(s.err, testing::HasSubstr("ia_adresse, ia_modele"));
    EXPECT_THAT(s.err + s.out, testing::Not(testing::HasSubstr("sk-secret")));
    EXPECT_FALSE(std::filesystem::exists(dir / ".nerio_data")) << "nothing written";
  }
}

// Two neria-cli at once on one config.json, a hundred times: each must keep
// the other's change.
TEST_F(Cli, cent_paires_simultanees_ne_perdent_aucun_changement) {
  ASSERT_EQ(lancer({"--set", "langue=fr"}).code, 0);  // the data folder exists from here on
  const auto reglage = [&](const std::string& valeur) {
    return test::Lancement{{NERIA_CLI_PATH, "--set", valeur},
                           {"MIMO_API_KEY", "MIMO_API_BASE", "NERIA_SOURCE_DIR=" + dir.path().string()},
                           std::nullopt,
                           test::appareil_nul(),
                           test::appareil_nul()};
  };
  int perdus = 0;
  for (int i = 1; i <= 100; ++i) {
    test::Processus a(reglage("vitesse=" + std::to_string(100 + i)));
    test::Processus b(reglage("mot_activation=m" + std::to_string(i)));
    ASSERT_EQ(a.attendre(std::chrono::seconds(60)), 0);
    ASSERT_EQ(b.attendre(std::chrono::seconds(60)), 0);
    const Valeur c = load_config(dir / ".nerio_data" / "config.json");
    perdus += c["vitesse"] != 100 + i;
    perdus += c["mot_activation"] != "m" + std::to_string(i);
  }
  std::cout << "[ chiffres ] changements perdus sur 100 paires: " << perdus << "\n";
  EXPECT_EQ(perdus, 0);
}

}  // namespace
}  // namespace nerio
