#pragma once
// Reading a whole state file that another thread or process may be replacing
// at the same moment (see durable_replace.h), without ever blocking on it and
// without reading more than the caller allows.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace nerio::platform {

// absent: no file by that name. lu: a regular file of at most the cap, read
// whole. special: a link, a pipe, a device, a folder... never read.
// trop_grand: a regular file past the cap, not read. erreur: it exists but
// could not be opened or read (rights, I/O).
enum class EtatLecture { absent, lu, special, trop_grand, erreur };

struct LectureFichier {
  EtatLecture etat = EtatLecture::absent;
  std::string octets;  // only when lu
};

// Opens without following a final link and without waiting (a pipe with no
// writer would hold the open forever), then reads only a regular file of at
// most `plafond` bytes. On Windows an open refused while a writer renames its
// new version over the file is tried again for up to a second.
LectureFichier lire_fichier_regulier(const std::filesystem::path& chemin, std::size_t plafond);

// True when the name exists as anything but a regular file (a link counts,
// even one to a regular file, and so does a link that leads nowhere).
bool existe_sans_etre_regulier(const std::filesystem::path& chemin);

// Appends to a regular file, created when missing, opened in the same way:
// never through a final link, never waiting on a pipe. Anything but a regular
// file is refused (std::errc::invalid_argument) and left as it is.
std::error_code ajouter_a_fichier_regulier(const std::filesystem::path& chemin, std::string_view octets);

}  // namespace nerio::platform
