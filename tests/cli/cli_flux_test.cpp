// neria-cli with reponse_progressive on, against the streaming chat peer:
// the real program, read while it runs.
// It drives neria-cli through a POSIX shell; on Windows it is still to port.
#ifndef _WIN32
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "core/json_file.h"
#include "peers/chat_peer.h"
#include "testkit/temp_dir.h"

namespace nerio {
namespace {

using namespace std::chrono_literals;
using Horloge = std::chrono::steady_clock;
using peers::Comportement;

struct Lecture {
  std::string sortie;
  Horloge::duration premier_octet{};  // from the start
  Horloge::duration fin{};
  int code = -1;
};

class CliFlux : public testing::Test {
 protected:
  void SetUp() override {
    peer = new peers::ChatPeer;  // a request may outlive a failed test
    ASSERT_EQ(std::system(commande("--set reponse_progressive=true").c_str()), 0);
  }

  std::string commande(const std::string& args, const std::string& entree = "") {
    std::ofstream(dir / "stdin", std::ios::binary) << entree;
    return "env -u MIMO_API_KEY NERIA_SOURCE_DIR='" + dir.path().string() +
           "' MIMO_API_KEY=sk-essai MIMO_API_BASE='" + peer->base() + "' '" NERIA_CLI_PATH "' " + args +
           " <'" + (dir / "stdin").string() + "' 2>'" + (dir / "stderr").string() + "'";
  }

  // Standard output read as it comes, with the time of its first byte.
  Lecture lire(const std::string& args, const std::string& entree = "") {
    Lecture l;
    const auto debut = Horloge::now();
    FILE* f = ::popen(commande(args, entree).c_str(), "r");
    if (f == nullptr) return l;
    char tampon[256];
    for (;;) {
      const std::size_t n = std::fread(tampon, 1, 1, f);  // a byte at a time: no waiting for a full buffer
      if (n == 0) break;
      if (l.sortie.empty()) l.premier_octet = Horloge::now() - debut;
      l.sortie.append(tampon, n);
    }
    l.fin = Horloge::now() - debut;
    const int st = ::pclose(f);
    l.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return l;
  }

  test::TempDir dir;
  peers::ChatPeer* peer = nullptr;
};

const std::vector<std::string> MORCEAUX = {"Un ", "deux. ", "Trois ", "quatre ", "cinq."};

TEST_F(CliFlux, message_unique_ecrit_la_reponse_pendant_qu_elle_arrive) {
  peer->ajouter(Comportement::flux(MORCEAUX, 200ms));  // a second from first to last
  const Lecture l = lire("-m 'zzz qqq'");
  ASSERT_EQ(l.code, 0) << lire_fichier(dir / "stderr").value_or("");
  EXPECT_EQ(l.sortie, "Un deux. Trois quatre cinq.\n");
  EXPECT_GE(l.fin - l.premier_octet, 600ms) << "the reply came out in one go";
}

TEST_F(CliFlux, chat_sur_l_entree_chaque_reponse_sur_sa_ligne) {
  peer->ajouter(Comportement::flux(MORCEAUX, 5ms));
  peer->ajouter(Comportement::flux({"Deuxième ", "réponse."}, 5ms));
  const Lecture l = lire("", "zzz qqq\nqui es tu\nzzz qqq\n");
  ASSERT_EQ(l.code, 0);
  EXPECT_EQ(l.sortie, "Un deux. Trois quatre cinq.\nC'est NERIO! ⚡ Ton assistant IA!\nDeuxième réponse.\n");
}

TEST_F(CliFlux, json_garde_une_ligne_entiere_par_reponse) {
  peer->ajouter(Comportement::flux(MORCEAUX, 100ms));
  const Lecture l = lire("--json", "zzz qqq\n");
  ASSERT_EQ(l.code, 0);
  EXPECT_EQ(l.sortie, R"({"reply":"Un deux. Trois quatre cinq."})"
                      "\n");
  // Nothing before the reply was whole.
  EXPECT_LT(l.fin - l.premier_octet, 200ms);
}

TEST_F(CliFlux, coupure_la_reponse_s_arrete_au_texte_recu_et_la_console_le_dit) {
  peer->ajouter(Comportement::flux(MORCEAUX, 5ms).coupe_apres(2));
  const Lecture l = lire("-m 'zzz qqq'");
  ASSERT_EQ(l.code, 0);
  EXPECT_EQ(l.sortie, "Un deux. \n");
  EXPECT_THAT(lire_fichier(dir / "stderr").value_or(""),
              testing::HasSubstr("⚠️ Réponse IA interrompue"));
}

}  // namespace
}  // namespace nerio
#endif
