#pragma once
// The most bytes each kind of state file may hold. A file past its cap is
// never read: it counts as malformed, so a 1 GiB file (or a link to
// /dev/zero) costs no memory and no time. Each cap is far above what the
// program itself ever writes.
#include <cstddef>

namespace nerio {

inline constexpr std::size_t MIO = std::size_t{1} << 20;

inline constexpr std::size_t PLAFOND_REGLAGES = 1 * MIO;       // config.json
inline constexpr std::size_t PLAFOND_DOTENV = 1 * MIO;         // .env
inline constexpr std::size_t PLAFOND_HISTORIQUE = 64 * MIO;    // conversations.json
inline constexpr std::size_t PLAFOND_RESTAURANTS = 16 * MIO;   // the restaurant store
inline constexpr std::size_t PLAFOND_NOTES = 16 * MIO;         // the notes file
inline constexpr std::size_t PLAFOND_DESSINS = 16 * MIO;       // each file of cache_images
inline constexpr std::size_t PLAFOND_JETON = 1 * MIO;          // the stored credential
inline constexpr std::size_t PLAFOND_CLIENT_GOOGLE = 1 * MIO;  // google_oauth_client.json
inline constexpr std::size_t PLAFOND_MINUTEURS = 1 * MIO;      // minuteurs.json
// A typed message, in characters: what the window's entry takes (Qt's own
// bound for a line edit); a line of neria-cli is held to the same.
inline constexpr std::size_t LONGUEUR_MAX_MESSAGE = 32767;
// Any other file read whole (the tests' fixtures, a tool's input).
inline constexpr std::size_t PLAFOND_AUTRE = 64 * MIO;

}  // namespace nerio
