// Large pages asked for a buffer: only the whole 2 MB pages inside it are
// advised (a neighbour's memory never is), and not a byte changes.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>

#include "platform/large_pages.h"
#include "testkit/drapeaux_memoire.h"

namespace {

constexpr std::size_t MO = std::size_t{1} << 20;

using nerio::test::grandes_pages_demandees;

TEST(GrandesPages, seules_les_grandes_pages_entieres_du_tampon_et_rien_ne_change) {
#ifndef __linux__
  GTEST_SKIP() << "large pages are asked for on Linux only";
#else
  void* zone = mmap(nullptr, 12 * MO, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(zone, MAP_FAILED);
  const auto base = (reinterpret_cast<std::uintptr_t>(zone) + 2 * MO - 1) / (2 * MO) * (2 * MO);
  auto* deux = reinterpret_cast<unsigned char*>(base);  // on a 2 MB boundary, 10 MB or more before the end
  ASSERT_FALSE(grandes_pages_demandees(deux));
  // A 5 MB buffer starting 1 MB (and 5 bytes) into a large page: the two
  // whole large pages after that one are its, the first and the last are not.
  unsigned char* tampon = deux + MO + 5;
  const std::size_t taille = 5 * MO;
  for (std::size_t i = 0; i < taille; i += 4096) tampon[i] = static_cast<unsigned char>(i / 4096);
  nerio::platform::demander_grandes_pages(tampon, taille);
  EXPECT_FALSE(grandes_pages_demandees(deux));
  EXPECT_FALSE(grandes_pages_demandees(deux + 2 * MO - 1));
  EXPECT_TRUE(grandes_pages_demandees(deux + 2 * MO));
  EXPECT_TRUE(grandes_pages_demandees(deux + 6 * MO - 1));
  EXPECT_FALSE(grandes_pages_demandees(deux + 6 * MO));
  for (std::size_t i = 0; i < taille; i += 4096) ASSERT_EQ(tampon[i], static_cast<unsigned char>(i / 4096)) << i;
  // Too small to hold a whole large page, or nothing at all: nothing asked.
  nerio::platform::demander_grandes_pages(deux + 8 * MO + 1, 2 * MO);
  EXPECT_FALSE(grandes_pages_demandees(deux + 8 * MO + 1));
  EXPECT_FALSE(grandes_pages_demandees(deux + 10 * MO - 1));
  nerio::platform::demander_grandes_pages(nullptr, 0);
  munmap(zone, 12 * MO);
#endif
}

}  // namespace
