// One instance per session: the first start holds the name for its life, a
// later one is refused and reaches it, and the name is free again once the
// first has gone, however it went.
#include "platform/single_instance.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/file_lock.h"
#include "testkit/env.h"
#include "testkit/temp_dir.h"

namespace nerio::platform {
namespace {

using namespace std::chrono_literals;

struct Appels {
  std::mutex m;
  std::condition_variable cv;
  int n = 0;

  void compter() {
    std::lock_guard lock(m);
    ++n;
    cv.notify_all();
  }
  bool attendre(int attendu) {
    std::unique_lock lock(m);
    return cv.wait_for(lock, 5s, [&] { return n >= attendu; });
  }
};

class InstanceUniqueTest : public ::testing::Test {
 protected:
  // A name of this test run's own: the mutex namespace of a Windows session
  // is shared with anything else running there.
  std::string nom_ = "NeriaTest" + std::to_string(id_processus());
  test::TempDir dossier_;
  // The runtime folder of this test alone on POSIX.
  test::VariableEnv execution_{"XDG_RUNTIME_DIR", dossier_.path().string()};
};

TEST_F(InstanceUniqueTest, la_seconde_est_refusee_et_reveille_la_premiere) {
  Appels appels;
  {
    InstanceUnique premiere(nom_);
    ASSERT_TRUE(premiere.premiere());
    premiere.ecouter([&] { appels.compter(); });
    for (int i = 1; i <= 2; ++i) {
      InstanceUnique seconde(nom_);
      EXPECT_FALSE(seconde.premiere());
      EXPECT_TRUE(seconde.prevenir_la_premiere());
      EXPECT_TRUE(appels.attendre(i)) << "the first was not told, start " << i;
    }
    // Another name is another program.
    InstanceUnique autre(nom_ + "Autre");
    EXPECT_TRUE(autre.premiere());
    EXPECT_FALSE(autre.prevenir_la_premiere());
  }
  // The first has gone: the next start is the first again.
  InstanceUnique suivante(nom_);
  EXPECT_TRUE(suivante.premiere());
  std::lock_guard lock(appels.m);
  EXPECT_EQ(appels.n, 2);
}

TEST_F(InstanceUniqueTest, une_demande_avant_l_ecoute_n_est_pas_perdue) {
  InstanceUnique premiere(nom_);
  ASSERT_TRUE(premiere.premiere());
  // The second start comes while the first is still building its window.
  std::optional<bool> prevenue;
  std::thread seconde([&] {
    InstanceUnique s(nom_);
    prevenue = s.prevenir_la_premiere();
  });
  std::this_thread::sleep_for(100ms);
  Appels appels;
  premiere.ecouter([&] { appels.compter(); });
  seconde.join();
  EXPECT_TRUE(prevenue.value_or(false));
  EXPECT_TRUE(appels.attendre(1));
}

#ifndef _WIN32
// What a killed first start leaves behind (its socket file, its lock file)
// claims nothing: the system let go of its lock when it died.
TEST_F(InstanceUniqueTest, les_restes_d_une_premiere_tuee_ne_comptent_pas) {
  std::string base = nom_;
  for (auto& c : base) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::ofstream(dossier_ / (base + ".instance")) << "";
  std::ofstream(dossier_ / (base + ".instance.lock")) << "";
  Appels appels;
  InstanceUnique premiere(nom_);
  ASSERT_TRUE(premiere.premiere());
  premiere.ecouter([&] { appels.compter(); });
  InstanceUnique seconde(nom_);
  EXPECT_FALSE(seconde.premiere());
  EXPECT_TRUE(seconde.prevenir_la_premiere());
  EXPECT_TRUE(appels.attendre(1));
}

// Without a runtime folder the user's own private one under /tmp serves.
TEST_F(InstanceUniqueTest, sans_dossier_d_execution_un_dossier_prive_sert) {
  test::VariableEnv sans("XDG_RUNTIME_DIR", nullptr);
  InstanceUnique premiere(nom_);
  ASSERT_TRUE(premiere.premiere());
  InstanceUnique seconde(nom_);
  EXPECT_FALSE(seconde.premiere());
  const auto dossier = std::filesystem::path("/tmp/neria-" + std::to_string(getuid()));
  EXPECT_EQ(std::filesystem::status(dossier).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}
#endif

}  // namespace
}  // namespace nerio::platform
