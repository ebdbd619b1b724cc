#include "security/rate_limiter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace nerio {
namespace {

// A clock the test moves by hand.
struct Horloge {
  std::shared_ptr<double> t = std::make_shared<double>(1000.0);
  RateLimiter::Horloge fonction() const {
    return [t = t] { return *t; };
  }
};

TEST(RateLimiter, trente_et_unieme_refusee_sans_trace_puis_attente_et_frontiere_exacte) {
  Horloge h;
  RateLimiter limiteur(30, 60.0, h.fonction());
  EXPECT_EQ(limiteur.get_attente(), 0.0);  // nothing recorded yet

  const double premier = *h.t;
  for (int i = 0; i < 30; ++i) {
    EXPECT_TRUE(limiteur.autoriser()) << i;
    *h.t += 0.5;
  }
  EXPECT_EQ(limiteur.taille(), 30u);

  *h.t = premier + 20.25;
  EXPECT_FALSE(limiteur.autoriser());
  EXPECT_EQ(limiteur.taille(), 30u);  // the refusal left no trace
  EXPECT_DOUBLE_EQ(limiteur.get_attente(), 60.0 - 20.25);
  EXPECT_EQ(limiteur.taille(), 30u);  // reading the wait drops nothing

  // Just before the first acceptance is one window old: still full.
  *h.t = premier + 59.75;
  EXPECT_FALSE(limiteur.autoriser());
  EXPECT_DOUBLE_EQ(limiteur.get_attente(), 0.25);

  // Exactly one window old: that time has left, this call takes its place.
  *h.t = premier + 60.0;
  EXPECT_TRUE(limiteur.autoriser());
  EXPECT_EQ(limiteur.taille(), 30u);
  EXPECT_FALSE(limiteur.autoriser());  // the second time is only 59.5 s old
}

TEST(RateLimiter, attente_jamais_negative_et_nulle_apres_la_fenetre) {
  Horloge h;
  RateLimiter limiteur(2, 10.0, h.fonction());
  ASSERT_TRUE(limiteur.autoriser());
  *h.t += 3.0;
  EXPECT_DOUBLE_EQ(limiteur.get_attente(), 7.0);
  *h.t += 100.0;  // long past: the recorded time is still there, the wait is 0
  EXPECT_EQ(limiteur.get_attente(), 0.0);
  EXPECT_EQ(limiteur.taille(), 1u);
  // The whole window is free again.
  EXPECT_TRUE(limiteur.autoriser());
  EXPECT_TRUE(limiteur.autoriser());
  EXPECT_FALSE(limiteur.autoriser());
}

TEST(RateLimiter, trente_deux_fils_au_meme_instant_exactement_trente_acceptes) {
  Horloge h;
  RateLimiter limiteur(30, 60.0, h.fonction());
  std::atomic<int> acceptes{0};
  std::atomic<bool> depart{false};
  std::vector<std::thread> fils;
  for (int i = 0; i < 32; ++i) {
    fils.emplace_back([&] {
      while (!depart.load()) std::this_thread::yield();
      for (int k = 0; k < 10; ++k) {
        if (limiteur.autoriser()) acceptes.fetch_add(1);
        (void)limiteur.get_attente();
      }
    });
  }
  depart.store(true);
  for (auto& t : fils) t.join();
  EXPECT_EQ(acceptes.load(), 30);
  EXPECT_EQ(limiteur.taille(), 30u);
}

TEST(RateLimiter, horloge_par_defaut_est_l_heure_murale) {
  using namespace std::chrono;
  const double attendu = duration<double>(system_clock::now().time_since_epoch()).count();
  EXPECT_NEAR(RateLimiter::horloge_murale(), attendu, 5.0);
  RateLimiter limiteur;  // 30 per 60 s on the wall clock
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(limiteur.autoriser());
  EXPECT_FALSE(limiteur.autoriser());
  EXPECT_GT(limiteur.get_attente(), 55.0);
  EXPECT_LE(limiteur.get_attente(), 60.0);
}

}  // namespace
}  // namespace nerio
