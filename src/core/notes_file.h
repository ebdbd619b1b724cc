#pragma once
// "notes.txt" as the notes page and the note rule read and write it: the
// system's default text encoding while every character fits it, else UTF-8
// with a byte-order mark from then on; the platform's line ends.
#include <filesystem>
#include <string>
#include <string_view>

namespace nerio {

inline constexpr std::string_view MARQUE_UTF8 = "\xEF\xBB\xBF";

// True when the file's bytes start with the UTF-8 byte-order mark.
bool notes_en_utf8(std::string_view octets);

// The file's bytes (UTF-8 after the mark, the system encoding without it, any
// line ends) as UTF-8 text with "\n". Bytes that do not decode become U+FFFD.
std::string notes_depuis_octets(std::string_view octets);

// The area's text as the file's bytes: one more line end, platform line ends.
// The system encoding unless `en_utf8` (the file already has the mark) or a
// character does not fit it; then UTF-8 after the mark.
std::string notes_vers_octets(std::string_view texte_utf8, bool en_utf8 = false);

// Replaces the whole file by the area's text (see notes_vers_octets), in
// UTF-8 when the file already is. A file marked read-only is left alone.
// Throws std::system_error (its code tells why) when it cannot be written.
void ecrire_notes(const std::filesystem::path& fichier, std::string_view texte_utf8);

// Appends one line (UTF-8, without its line end) to the notes file, creating
// it. A line the file's encoding cannot hold makes the whole file rewritten
// once as UTF-8 with the mark, then the line after it. Throws
// std::system_error when the file cannot be read or written, or is marked
// read-only.
void ajouter_note(const std::filesystem::path& fichier, std::string_view ligne_utf8);

}  // namespace nerio
