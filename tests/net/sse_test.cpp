#include "net/sse.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace nerio::net {
namespace {

using testing::ElementsAreArray;

std::vector<std::string> lire_d_un_coup(std::string_view flux) {
  return LecteurSse().lire(flux);
}

// The same stream cut in two at every position, and byte by byte.
void memes_evenements_quelle_que_soit_la_coupure(std::string_view flux,
                                                 const std::vector<std::string>& attendus) {
  EXPECT_THAT(lire_d_un_coup(flux), ElementsAreArray(attendus)) << flux;
  for (std::size_t i = 0; i <= flux.size(); ++i) {
    LecteurSse l;
    auto evenements = l.lire(flux.substr(0, i));
    for (auto& e : l.lire(flux.substr(i))) evenements.push_back(std::move(e));
    EXPECT_THAT(evenements, ElementsAreArray(attendus)) << "coupé à " << i << ": " << flux;
  }
  LecteurSse l;
  std::vector<std::string> evenements;
  for (char c : flux)
    for (auto& e : l.lire(std::string_view(&c, 1))) evenements.push_back(std::move(e));
  EXPECT_THAT(evenements, ElementsAreArray(attendus)) << "octet par octet: " << flux;
}

TEST(LecteurSse, evenements_entiers_quelles_que_soient_les_fins_de_ligne_et_les_coupures) {
  const struct {
    std::string flux;
    std::vector<std::string> attendus;
  } cas[] = {
      {"data: {\"a\":1}\n\ndata: [DONE]\n\n", {"{\"a\":1}", "[DONE]"}},
      {"data: un\r\n\r\ndata: deux\r\n\r\n", {"un", "deux"}},
      {"data: un\r\rdata: deux\r\r", {"un", "deux"}},
      {"data:sans blanc\n\n", {"sans blanc"}},
      {"data:  deux blancs\n\n", {" deux blancs"}},  // only the first blank goes
      {"data: ligne 1\ndata: ligne 2\n\n", {"ligne 1\nligne 2"}},
      {": keep-alive\n\n: encore\ndata: x\n\n", {"x"}},
      {"event: message\nid: 7\nretry: 100\ndata: y\n\n", {"y"}},
      {"event: ping\n\n", {}},  // no data, no event
      {"data\n\n", {""}},       // a field without colon: empty data
      {"\xEF\xBB\xBF"
       "data: après la marque\n\n",
       {"après la marque"}},
      {"data: é😀 accent\n\n", {"é😀 accent"}},
      {"data: pas fini\n", {}},  // an event is only complete at its blank line
      {"data: sans fin de ligne", {}},
  };
  for (const auto& c : cas) memes_evenements_quelle_que_soit_la_coupure(c.flux, c.attendus);
}

TEST(LecteurSse, une_marque_d_ordre_ailleurs_qu_au_debut_reste_dans_les_donnees) {
  EXPECT_THAT(lire_d_un_coup("data: a\n\ndata: \xEF\xBB\xBFz\n\n"), ElementsAreArray({"a", "\xEF\xBB\xBFz"}));
  // A start that only looks like a mark is kept.
  EXPECT_THAT(lire_d_un_coup("\xEF\xBB"
                             "data: x\n\n"),
              testing::IsEmpty());
}

}  // namespace
}  // namespace nerio::net
