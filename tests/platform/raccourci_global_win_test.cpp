// The global key on Windows (or Wine): RegisterHotKey for the press, the
// low-level keyboard hook for the release, keys typed with SendInput.
#include "platform/windows_h.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/raccourci_global.h"

namespace nerio::platform {
namespace {

using namespace std::chrono_literals;

struct Journal {
  std::mutex m;
  std::condition_variable cv;
  std::vector<bool> evenements;

  RaccourciGlobal::Rappel rappel() {
    return [this](bool enfonce) {
      {
        std::lock_guard lock(m);
        evenements.push_back(enfonce);
      }
      cv.notify_all();
    };
  }
  bool attendre(std::size_t n) {
    std::unique_lock lock(m);
    return cv.wait_for(lock, 5s, [&] { return evenements.size() >= n; });
  }
  std::vector<bool> copie() {
    std::lock_guard lock(m);
    return evenements;
  }
};

void touches(const std::vector<std::pair<WORD, bool>>& suite) {
  std::vector<INPUT> entrees;
  for (const auto& [vk, relache] : suite) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = vk;
    i.ki.dwFlags = relache ? KEYEVENTF_KEYUP : 0;
    entrees.push_back(i);
  }
  ASSERT_EQ(SendInput(static_cast<UINT>(entrees.size()), entrees.data(), sizeof(INPUT)), entrees.size());
}

TEST(RaccourciWindows, appui_puis_relachement_vus_et_une_seconde_prise_signalee) {
  Journal journal;
  RaccourciGlobal raccourci(journal.rappel());
  ASSERT_EQ(raccourci.enregistrer(lire_combinaison("Ctrl+Alt+F9")).etat, EtatRaccourci::actif);

  // Another holder of the same key is told it is taken (error 1409).
  RaccourciGlobal autre([](bool) {});
  const StatutRaccourci pris = autre.enregistrer(lire_combinaison("Ctrl+Alt+F9"));
  EXPECT_EQ(pris.etat, EtatRaccourci::pris);
  EXPECT_EQ(pris.raison, "Ctrl+Alt+F9 est déjà pris par un autre programme : choisis une autre combinaison.");

  touches({{VK_CONTROL, false}, {VK_MENU, false}, {VK_F9, false}});
  ASSERT_TRUE(journal.attendre(1)) << "the press never came";
  // A repeat of the held key is no second press.
  touches({{VK_F9, false}});
  std::this_thread::sleep_for(200ms);
  touches({{VK_F9, true}, {VK_MENU, true}, {VK_CONTROL, true}});
  ASSERT_TRUE(journal.attendre(2)) << "the release never came";
  // Another key is not reported.
  touches({{'A', false}, {'A', true}});
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(journal.copie(), (std::vector<bool>{true, false}));

  // Let go, the key is free for the other holder.
  EXPECT_EQ(raccourci.enregistrer(std::nullopt).etat, EtatRaccourci::aucun);
  EXPECT_EQ(autre.enregistrer(lire_combinaison("Ctrl+Alt+F9")).etat, EtatRaccourci::actif);
}

}  // namespace
}  // namespace nerio::platform
