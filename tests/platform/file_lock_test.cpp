#include "platform/file_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "testkit/temp_dir.h"

#ifndef _WIN32
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace nerio::platform {
namespace {

TEST(VerrouFichier, deux_detenteurs_d_un_meme_processus_s_excluent) {
  test::TempDir d;
  std::atomic<int> dedans{0};
  std::atomic<bool> chevauchement{false};
  std::vector<std::thread> fils;
  for (int t = 0; t < 4; ++t) {
    fils.emplace_back([&] {
      for (int i = 0; i < 100; ++i) {
        VerrouFichier v(d / "etat.json.lock");
        if (dedans.fetch_add(1) != 0) chevauchement = true;
        std::this_thread::yield();
        dedans.fetch_sub(1);
      }
    });
  }
  for (auto& f : fils) f.join();
  EXPECT_FALSE(chevauchement);
}

TEST(VerrouFichier, un_dossier_absent_est_une_erreur) {
  test::TempDir d;
  EXPECT_THROW(VerrouFichier(d / "absent" / "x.lock"), std::system_error);
}

TEST(Processus, le_sien_existe) {
  EXPECT_TRUE(processus_existe(id_processus()));
  EXPECT_FALSE(processus_existe(0));
}

#ifndef _WIN32
// Waits up to `ms` for one byte on the pipe.
bool octet_recu(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  char c = 0;
  return ::poll(&p, 1, ms) == 1 && ::read(fd, &c, 1) == 1;
}

TEST(VerrouFichier, un_autre_processus_attend_qu_il_soit_rendu) {
  test::TempDir d;
  const auto chemin = d / "etat.json.lock";
  int depart[2];
  int pris[2];
  ASSERT_EQ(::pipe(depart), 0);
  ASSERT_EQ(::pipe(pris), 0);
  // Forked before the lock is taken: a child would otherwise share its holder.
  const pid_t enfant = ::fork();
  ASSERT_GE(enfant, 0);
  if (enfant == 0) {
    char c = 0;
    (void)!::read(depart[0], &c, 1);
    VerrouFichier v(chemin);
    (void)!::write(pris[1], "x", 1);
    ::_exit(0);
  }
  std::optional<VerrouFichier> tenu(std::in_place, chemin);
  (void)!::write(depart[1], "x", 1);
  EXPECT_FALSE(octet_recu(pris[0], 200));  // still held here
  tenu.reset();
  EXPECT_TRUE(octet_recu(pris[0], 10000));
  int statut = 0;
  ::waitpid(enfant, &statut, 0);
  EXPECT_TRUE(WIFEXITED(statut));
}

TEST(VerrouFichier, un_detenteur_tue_le_rend_et_son_id_ne_vit_plus) {
  test::TempDir d;
  const auto chemin = d / "etat.json.lock";
  int tube[2];
  ASSERT_EQ(::pipe(tube), 0);
  const pid_t enfant = ::fork();
  ASSERT_GE(enfant, 0);
  if (enfant == 0) {
    VerrouFichier v(chemin);
    (void)!::write(tube[1], "x", 1);
    for (;;) ::pause();
  }
  ASSERT_TRUE(octet_recu(tube[0], 10000));
  EXPECT_TRUE(processus_existe(static_cast<std::uint64_t>(enfant)));
  ::kill(enfant, SIGKILL);
  ::waitpid(enfant, nullptr, 0);
  EXPECT_FALSE(processus_existe(static_cast<std::uint64_t>(enfant)));
  VerrouFichier v(chemin);  // would wait for ever if the system had kept it
}
#endif

}  // namespace
}  // namespace nerio::platform
