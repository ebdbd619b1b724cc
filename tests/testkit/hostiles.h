#pragma once
// What may stand where a state file should be, made on demand, and what the
// folder holds afterwards: the copies put aside and the file itself.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file_read.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace nerio::test {

enum class Hostile { virgule_finale, utf8_invalide, trop_grand, tube, lien_zero, lien_hasard };

struct CasHostile {
  const char* nom;
  Hostile sorte;
};

// The faults a user or another program leaves behind; the special ones only
// where the system has them.
inline std::vector<CasHostile> cas_hostiles() {
  std::vector<CasHostile> cas = {{"virgule finale", Hostile::virgule_finale},
                                 {"UTF-8 invalide", Hostile::utf8_invalide},
                                 {"trop grand", Hostile::trop_grand}};
#ifndef _WIN32
  cas.push_back({"tube", Hostile::tube});
  cas.push_back({"lien vers /dev/zero", Hostile::lien_zero});
  cas.push_back({"lien vers /dev/urandom", Hostile::lien_hasard});
#endif
  return cas;
}

// Puts the fault at `chemin`; returns the bytes a copy must keep (empty for a
// special file). `valide` is a well-formed text of the file's kind, broken by
// the first two faults; `plafond` is its kind's cap.
inline std::string poser_hostile(const std::filesystem::path& chemin, Hostile sorte,
                                 const std::string& valide, std::size_t plafond) {
  std::string octets;
  switch (sorte) {
    case Hostile::virgule_finale:
      octets = valide.substr(0, valide.find_last_of("}]")) + ",\n" + valide.substr(valide.find_last_of("}]"));
      break;
    case Hostile::utf8_invalide:
      octets = valide;
      octets.insert(octets.find('"') + 1, "\xff");
      break;
    case Hostile::trop_grand:
      octets = valide;
      octets.append(plafond + 1 - std::min(plafond, valide.size()), ' ');
      break;
#ifndef _WIN32
    case Hostile::tube:
      ::mkfifo(chemin.c_str(), 0600);
      return {};
    case Hostile::lien_zero:
      std::filesystem::create_symlink("/dev/zero", chemin);
      return {};
    case Hostile::lien_hasard:
      std::filesystem::create_symlink("/dev/urandom", chemin);
      return {};
#else
    default:
      return {};
#endif
  }
  std::ofstream(chemin, std::ios::binary) << octets;
  return octets;
}

// The files beside `chemin` named "<name>.illisible-..." (or another word).
inline std::vector<std::filesystem::path> mis_de_cote(const std::filesystem::path& chemin,
                                                      const std::string& mot = ".illisible-") {
  std::vector<std::filesystem::path> out;
  const std::string prefixe = chemin.filename().string() + mot;
  for (const auto& e : std::filesystem::directory_iterator(chemin.parent_path())) {
    if (e.path().filename().string().rfind(prefixe, 0) == 0) out.push_back(e.path());
  }
  return out;
}

// Whether the copy put aside is what stood there: same bytes, or the same
// kind of special file.
inline bool meme_chose(const std::filesystem::path& copie, Hostile sorte, const std::string& octets) {
  const auto etat = std::filesystem::symlink_status(copie);
  switch (sorte) {
    case Hostile::tube:
      return std::filesystem::is_fifo(etat);
    case Hostile::lien_zero:
      return std::filesystem::is_symlink(etat) && std::filesystem::read_symlink(copie) == "/dev/zero";
    case Hostile::lien_hasard:
      return std::filesystem::is_symlink(etat) && std::filesystem::read_symlink(copie) == "/dev/urandom";
    default: {
      const auto lu = platform::lire_fichier_regulier(copie, octets.size());
      return lu.etat == platform::EtatLecture::lu && lu.octets == octets;
    }
  }
}

}  // namespace nerio::test
