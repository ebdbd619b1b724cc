#pragma once
// "notes.txt" as the notes page reads and writes it whole: the system's
// default text encoding, the platform's line ends.
#include <string>
#include <string_view>

namespace nerio {

// The file's bytes (system encoding, any line ends) as UTF-8 text with "\n".
std::string notes_depuis_octets(std::string_view octets);
// The area's text as the file's bytes: one more line end, platform line ends,
// system encoding. Throws std::runtime_error on a character that encoding
// cannot hold.
std::string notes_vers_octets(std::string_view texte_utf8);

}  // namespace nerio
