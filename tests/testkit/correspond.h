#pragma once
// A whole-string regular-expression matcher that reads the same everywhere:
// GoogleTest's own MatchesRegex has only a simple engine on Windows (no
// [...], {n} or (a|b)), so this one uses std::regex (ECMAScript) on the bytes.
#include <gmock/gmock.h>

#include <regex>
#include <string>

namespace nerio::test {

MATCHER_P(Correspond, motif, "matches the regular expression " + testing::PrintToString(std::string(motif))) {
  return std::regex_match(std::string(arg), std::regex(std::string(motif)));
}

}  // namespace nerio::test
