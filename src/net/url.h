#pragma once
// Query strings for the outside services: percent-encoding of UTF-8 bytes.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nerio::net {

// Every byte outside the unreserved set (letters, digits, "-._~") becomes %XX
// (upper-case hex), so a UTF-8 "é" gives "%C3%A9" and a space "%20".
std::string encoder_pourcent(std::string_view valeur);
// "a=1&b=x%20y": names and values encoded, pairs kept in the order given.
std::string requete_url(const std::vector<std::pair<std::string, std::string>>& params);

}  // namespace nerio::net
