// Percent-encoding of query values and the query string built from them.
#include "net/url.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace nerio::net {
namespace {

TEST(EncoderPourcent, chaque_octet_hors_des_non_reserves_devient_pourcent_hex_majuscule) {
  struct Cas {
    std::string entree;
    std::string attendu;
  };
  const std::vector<Cas> cas = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},  // the unreserved set passes as is
      {"a b", "a%20b"},              // a blank is %20, never "+"
      {"1+1=2", "1%2B1%3D2"},
      {"&?#/:@!$'()*,;[]", "%26%3F%23%2F%3A%40%21%24%27%28%29%2A%2C%3B%5B%5D"},
      {"100%", "100%25"},  // an existing percent is encoded again
      {"%2F", "%252F"},
      {"é", "%C3%A9"},  // UTF-8 bytes, one by one
      {"€ ok", "%E2%82%AC%20ok"},
      {"日本", "%E6%97%A5%E6%9C%AC"},
      {std::string("a\0b", 3), "a%00b"},
      {"\x7f\x80\xff", "%7F%80%FF"},
      {"\t\r\n", "%09%0D%0A"},
      {"\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.attendu);
    EXPECT_EQ(encoder_pourcent(c.entree), c.attendu);
  }
}

TEST(RequeteUrl, paires_encodees_dans_l_ordre_donne) {
  using Params = std::vector<std::pair<std::string, std::string>>;
  struct Cas {
    Params params;
    std::string attendu;
  };
  const std::vector<Cas> cas = {
      {{}, ""},
      {{{"q", "chat noir"}}, "q=chat%20noir"},
      {{{"b", "2"}, {"a", "1"}}, "b=2&a=1"},  // not sorted
      {{{"a", "1"}, {"a", "2"}}, "a=1&a=2"},  // repeated names kept
      {{{"vide", ""}, {"x", "y"}}, "vide=&x=y"},
      {{{"clé & nom", "a=b&c"}}, "cl%C3%A9%20%26%20nom=a%3Db%26c"},  // names are encoded too
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.attendu);
    EXPECT_EQ(requete_url(c.params), c.attendu);
  }
}

}  // namespace
}  // namespace nerio::net
