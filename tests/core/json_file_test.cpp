#include "core/json_file.h"

#include <gtest/gtest.h>

#include "testkit/json_profond.h"

namespace nerio {
namespace {

TEST(JsonBorne, profondeur_comptee_hors_des_chaines) {
  const std::pair<std::string, std::size_t> cas[] = {
      {"12", 0},
      {"\"[[[\"", 0},
      {"[]", 1},
      {"{\"a\": [1, {\"b\": []}]}", 4},
      {"[\"\\\"[[\", [\"]]\"]]", 2},  // brackets and escaped quotes inside strings do not count
      {"[[[", 3},                     // unclosed: still counted, the parser refuses it
      {"]]][", 1},
      {test::tableaux_imbriques(100000), PROFONDEUR_JSON_MAX + 1},  // stops counting past the bound
  };
  for (const auto& [texte, profondeur] : cas)
    EXPECT_EQ(profondeur_json(texte), profondeur) << texte.substr(0, 30);
}

TEST(JsonBorne, au_dela_de_la_borne_le_document_est_refuse) {
  EXPECT_EQ(analyser_json(test::tableaux_imbriques(PROFONDEUR_JSON_MAX)).size(), 1u);
  EXPECT_TRUE(analyser_json(test::tableaux_imbriques(PROFONDEUR_JSON_MAX + 1)).is_discarded());
  EXPECT_TRUE(
      analyser_json<nlohmann::json>("{\"a\": " + test::tableaux_imbriques(100000) + "}").is_discarded());
  EXPECT_TRUE(analyser_json("{\"a\": ").is_discarded());
  EXPECT_EQ(analyser_json(R"({"a": "[[[["})")["a"], "[[[[");
}

}  // namespace
}  // namespace nerio
