#include "core/notes_file.h"

#include <optional>
#include <system_error>

#include "core/json_file.h"
#include "core/path_text.h"
#include "core/text.h"
#include "platform/text_encoding.h"

namespace nerio {
namespace {

// CR LF, CR and LF alike become one "\n".
std::string lignes_unix(std::string_view t) {
  std::string out;
  out.reserve(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < t.size() && t[i + 1] == '\n') ++i;
    } else {
      out.push_back(t[i]);
    }
  }
  return out;
}

// Valid UTF-8 kept, every byte that starts no valid sequence made U+FFFD.
std::string utf8_repare(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp = 0;
    const std::size_t n = text::lire_point(s, i, cp);
    if (cp == text::OCTET_INVALIDE) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(s.substr(i, n));
    }
    i += n;
  }
  return out;
}

// The bytes as UTF-8, line ends untouched.
std::string decoder_notes(std::string_view octets) {
  if (notes_en_utf8(octets)) return utf8_repare(octets.substr(MARQUE_UTF8.size()));
  return platform::depuis_encodage_systeme(octets);
}

// UTF-8 text in the file's encoding, or nothing when a character does not fit.
std::optional<std::string> encoder_notes(std::string_view utf8, bool en_utf8) {
  if (en_utf8) return std::string(utf8);
  return platform::essayer_encodage_systeme(utf8);
}

// The user's read-only mark holds for this program too: replacing the file
// through a rename would pass over it on POSIX (and for root everywhere).
void refuser_lecture_seule(const std::filesystem::path& fichier) {
  std::error_code ec;
  const auto etat = std::filesystem::status(fichier, ec);
  if (ec || !std::filesystem::is_regular_file(etat)) return;
  if ((etat.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none) {
    throw std::system_error(std::make_error_code(std::errc::permission_denied),
                            utf8(fichier) + " est en lecture seule");
  }
}

std::string lire_si_present(const std::filesystem::path& fichier) {
  std::error_code ec;
  if (!std::filesystem::exists(fichier, ec)) return {};
  auto octets = std::filesystem::is_regular_file(fichier, ec) ? lire_fichier(fichier) : std::nullopt;
  if (!octets) {
    throw std::system_error(std::make_error_code(std::errc::io_error), "lecture de " + utf8(fichier));
  }
  return std::move(*octets);
}

}  // namespace

bool notes_en_utf8(std::string_view octets) {
  return octets.substr(0, MARQUE_UTF8.size()) == MARQUE_UTF8;
}

std::string notes_depuis_octets(std::string_view octets) {
  return lignes_unix(decoder_notes(octets));
}

std::string notes_vers_octets(std::string_view texte_utf8, bool en_utf8) {
  const std::string texte = avec_fins_de_ligne(lignes_unix(texte_utf8) + "\n");
  // Bytes that would begin like the mark (a text starting with U+FEFF, or
  // "ï»¿" in Windows-1252) would lose it on reading: they go as UTF-8, marked.
  if (auto octets = encoder_notes(texte, en_utf8); octets && (en_utf8 || !notes_en_utf8(*octets)))
    return en_utf8 ? std::string(MARQUE_UTF8) + *octets : *octets;
  return std::string(MARQUE_UTF8) + texte;
}

void ecrire_notes(const std::filesystem::path& fichier, std::string_view texte_utf8) {
  refuser_lecture_seule(fichier);
  const bool en_utf8 = notes_en_utf8(lire_si_present(fichier));
  ecrire_fichier_atomique(fichier, notes_vers_octets(texte_utf8, en_utf8));
}

void ajouter_note(const std::filesystem::path& fichier, std::string_view ligne_utf8) {
  std::error_code ec;
  std::filesystem::create_directories(fichier.parent_path(), ec);
  refuser_lecture_seule(fichier);
  const std::string actuel = lire_si_present(fichier);
  const std::string ligne = std::string(ligne_utf8) + std::string(fin_de_ligne());
  if (auto octets = encoder_notes(ligne, notes_en_utf8(actuel))) {
    ajouter_au_fichier(fichier, *octets);
    return;
  }
  // The one time the file changes encoding: everything it held, then the line.
  ecrire_fichier_atomique(fichier, std::string(MARQUE_UTF8) + decoder_notes(actuel) + ligne);
}

}  // namespace nerio
