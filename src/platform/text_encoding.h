#pragma once
// The system's default text encoding, for plain text files such as the notes.
#include <optional>
#include <string>
#include <string_view>

namespace nerio::platform {

// UTF-8 text to the system's default encoding: the ANSI code page on Windows,
// UTF-8 elsewhere. Throws std::runtime_error on invalid UTF-8 or on a
// character that the encoding cannot hold (nothing is silently replaced).
std::string vers_encodage_systeme(std::string_view utf8);
// The same, with nothing instead of the throw when a character does not fit
// (invalid UTF-8 still throws).
std::optional<std::string> essayer_encodage_systeme(std::string_view utf8);

// The reverse, for reading such a file back; bytes that do not decode become
// U+FFFD.
std::string depuis_encodage_systeme(std::string_view octets);

}  // namespace nerio::platform
