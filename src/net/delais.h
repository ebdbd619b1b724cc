#pragma once
// How long each exchange with an outside service may take in all, whatever
// the peer sends meanwhile: the silence limits alone never end a peer that
// trickles a byte now and then. Clients take these as their defaults; tests
// pass shorter ones through the clients' options.
#include <chrono>

namespace nerio::net {

inline constexpr std::chrono::milliseconds DELAI_TOTAL_CHAT = std::chrono::seconds(120);
// A slow local model may stream its answer for minutes.
inline constexpr std::chrono::milliseconds DELAI_TOTAL_FLUX = std::chrono::seconds(300);
inline constexpr std::chrono::milliseconds DELAI_TOTAL_PAROLE = std::chrono::seconds(30);
inline constexpr std::chrono::milliseconds DELAI_TOTAL_GITHUB = std::chrono::seconds(30);
inline constexpr std::chrono::milliseconds DELAI_TOTAL_JETON = std::chrono::seconds(30);
inline constexpr std::chrono::milliseconds DELAI_TOTAL_USERINFO = std::chrono::seconds(30);

}  // namespace nerio::net
