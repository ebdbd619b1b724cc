#include <string>
#include <system_error>

#include "platform/autostart.h"

namespace nerio::platform {

namespace {

std::string en_utf8(const std::filesystem::path& p) {
  const std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

std::string description(const std::error_code& ec, const std::filesystem::path& p) {
  return "[Errno " + std::to_string(ec.value()) + "] " + ec.message() + ": '" + en_utf8(p) + "'";
}

// Removes `p` when present; a missing file is not a failure.
ErreurDemarrage retirer(const std::filesystem::path& p) {
  std::error_code ec;
  const auto etat = std::filesystem::symlink_status(p, ec);
  if (ec || !std::filesystem::exists(etat)) return std::nullopt;
  std::filesystem::remove(p, ec);
  if (ec) return description(ec, p);
  return std::nullopt;
}

}  // namespace

bool demarrage_actif(const EmplacementDemarrage& e) {
  std::error_code ec;
  return std::filesystem::exists(e.fichier, ec);
}

ErreurDemarrage modifier_demarrage(bool actif, const EcrireFichier& ecrire,
                                   const std::filesystem::path& executable, const EmplacementDemarrage& e) {
  std::error_code ec;
  const bool deja_cree = dossier_cree_par_neria(e.fichier);
  if (actif) {
    const bool cree = std::filesystem::create_directories(e.dossier, ec);
    if (ec) return description(ec, e.dossier);
    try {
      ecrire(e.fichier, contenu_demarrage(executable, cree || deja_cree));
    } catch (const std::system_error& err) {
      return description(err.code(), e.fichier);
    }
  } else if (auto erreur = retirer(e.fichier)) {
    return erreur;
  }
  for (const auto& ancien : e.anciens) {
    if (auto erreur = retirer(ancien)) return erreur;
  }
  // Only an empty folder goes: anything the user or another program put there stays.
  if (!actif && deja_cree && std::filesystem::is_empty(e.dossier, ec) && !ec)
    std::filesystem::remove(e.dossier, ec);
  return std::nullopt;
}

}  // namespace nerio::platform
