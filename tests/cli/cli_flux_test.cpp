// neria-cli with reponse_progressive on, against the streaming chat peer:
// the real program, its output watched while it runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "core/json_file.h"
#include "peers/chat_peer.h"
#include "testkit/lignes.h"
#include "testkit/process.h"
#include "testkit/temp_dir.h"

namespace nerio {
namespace {

using namespace std::chrono_literals;
using Horloge = std::chrono::steady_clock;
using peers::Comportement;
using test::en_lignes;

struct Lecture {
  std::string sortie;
  // From the start, when the output file first grew and when it last grew.
  Horloge::duration premier_octet{};
  Horloge::duration dernier_octet{};
  int code = -1;
};

class CliFlux : public testing::Test {
 protected:
  void SetUp() override {
    peer = new peers::ChatPeer;  // a request may outlive a failed test
    ASSERT_EQ(lire({"--set", "reponse_progressive=true"}).code, 0);
  }

  // Standard output goes to a file whose size is watched while the program
  // runs: each piece is written and flushed as it arrives, so the file grows
  // with it.
  Lecture lire(std::vector<std::string> args, const std::string& entree = "") {
    std::ofstream(dir / "stdin", std::ios::binary) << entree;
    args.insert(args.begin(), NERIA_CLI_PATH);
    const std::vector<std::string> env = {"NERIA_SOURCE_DIR=" + dir.path().string(), "MIMO_API_KEY=sk-essai",
                                          "MIMO_API_BASE=" + peer->base()};
    const auto sortie = dir / "stdout";
    Lecture l;
    const auto debut = Horloge::now();
    test::Processus p({args, env, dir / "stdin", sortie, dir / "stderr"});
    if (!p.lance()) return l;
    std::streamoff vu = 0;
    // Through an open file: a folder entry's size can lag behind a file
    // another program is writing.
    const auto regarder = [&] {
      std::ifstream f(sortie, std::ios::binary | std::ios::ate);
      const std::streamoff taille = f ? static_cast<std::streamoff>(f.tellg()) : 0;
      if (taille <= vu) return;
      const auto maintenant = Horloge::now() - debut;
      if (vu == 0) l.premier_octet = maintenant;
      l.dernier_octet = maintenant;
      vu = taille;
    };
    while (p.en_vie() && Horloge::now() - debut < 60s) {
      regarder();
      std::this_thread::sleep_for(1ms);
    }
    regarder();
    l.code = p.attendre(1s).value_or(-1);
    l.sortie = lire_fichier(sortie).value_or("");
    return l;
  }

  test::TempDir dir;
  peers::ChatPeer* peer = nullptr;
};

const std::vector<std::string> MORCEAUX = {"Un ", "deux. ", "Trois ", "quatre ", "cinq."};

TEST_F(CliFlux, message_unique_ecrit_la_reponse_pendant_qu_elle_arrive) {
  peer->ajouter(Comportement::flux(MORCEAUX, 200ms));  // a second from first to last
  const Lecture l = lire({"-m", "zzz qqq"});
  ASSERT_EQ(l.code, 0) << lire_fichier(dir / "stderr").value_or("");
  EXPECT_EQ(l.sortie, en_lignes("Un deux. Trois quatre cinq.\n"));
  EXPECT_GE(l.dernier_octet - l.premier_octet, 600ms) << "the reply came out in one go";
}

TEST_F(CliFlux, chat_sur_l_entree_chaque_reponse_sur_sa_ligne) {
  peer->ajouter(Comportement::flux(MORCEAUX, 5ms));
  peer->ajouter(Comportement::flux({"Deuxième ", "réponse."}, 5ms));
  const Lecture l = lire({}, "zzz qqq\nqui es tu\nzzz qqq\n");
  ASSERT_EQ(l.code, 0);
  EXPECT_EQ(l.sortie,
            en_lignes("Un deux. Trois quatre cinq.\nC'est NERIO! ⚡ Ton assistant IA!\nDeuxième réponse.\n"));
}

TEST_F(CliFlux, json_garde_une_ligne_entiere_par_reponse) {
  peer->ajouter(Comportement::flux(MORCEAUX, 100ms));
  const Lecture l = lire({"--json"}, "zzz qqq\n");
  ASSERT_EQ(l.code, 0);
  ASSERT_EQ(l.sortie.find('\n'), l.sortie.size() - 1) << l.sortie;  // one line
  const auto j = nlohmann::json::parse(l.sortie);
  EXPECT_EQ(j["reply"], "Un deux. Trois quatre cinq.");
  EXPECT_EQ(j["source"]["genre"], "modele");
  // Nothing before the reply was whole: the pieces span 400 ms.
  EXPECT_LT(l.dernier_octet - l.premier_octet, 200ms);
}

TEST_F(CliFlux, coupure_la_reponse_s_arrete_au_texte_recu_et_la_console_le_dit) {
  peer->ajouter(Comportement::flux(MORCEAUX, 5ms).coupe_apres(2));
  const Lecture l = lire({"-m", "zzz qqq"});
  ASSERT_EQ(l.code, 0);
  EXPECT_EQ(l.sortie, en_lignes("Un deux. \n"));
  EXPECT_THAT(lire_fichier(dir / "stderr").value_or(""),
              testing::HasSubstr("⚠️ Réponse IA interrompue"));
}

// A hostile server's escape sequences, NUL and bidi override never reach the
// terminal as such, streamed or whole.
TEST_F(CliFlux, le_texte_d_un_serveur_hostile_n_agit_pas_sur_le_terminal) {
  const std::string hostile = std::string("\x1b[2J\x1b]0;pris\x07 a") + '\0' + "b \u202Eenilno\r";
  peer->ajouter(Comportement::flux({"Début ", hostile, " fin."}, 5ms));
  const Lecture l = lire({"-m", "zzz qqq"});
  ASSERT_EQ(l.code, 0);
  EXPECT_EQ(l.sortie,
            en_lignes("Début \\u{001B}[2J\\u{001B}]0;pris\\u{0007} a\\u{0000}b \\u{202E}enilno\\u{000D} "
                      "fin.\n"));
  for (const char c : {'\x1b', '\0', '\x07'}) EXPECT_EQ(l.sortie.find(c), std::string::npos) << int(c);
}

}  // namespace
}  // namespace nerio
