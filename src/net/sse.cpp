#include "net/sse.h"

#include <utility>

namespace nerio::net {

std::vector<std::string> LecteurSse::lire(std::string_view morceau) {
  static constexpr std::string_view BOM = "\xEF\xBB\xBF";
  std::vector<std::string> evenements;
  for (char c : morceau) {
    if (apres_cr_) {
      apres_cr_ = false;
      if (c == '\n') continue;
    }
    if (c == '\r' || c == '\n') {
      debut_ = false;
      apres_cr_ = c == '\r';
      _ligne(ligne_, evenements);
      ligne_.clear();
      continue;
    }
    ligne_.push_back(c);
    if (debut_) {
      if (ligne_ == BOM) {
        ligne_.clear();
        debut_ = false;
      } else if (BOM.substr(0, ligne_.size()) != ligne_) {
        debut_ = false;
      }
    }
  }
  return evenements;
}

void LecteurSse::_ligne(std::string_view ligne, std::vector<std::string>& evenements) {
  if (ligne.empty()) {
    if (a_donnees_) evenements.push_back(std::move(donnees_));
    donnees_.clear();
    a_donnees_ = false;
    return;
  }
  if (ligne.front() == ':') return;  // a comment, often a keep-alive
  const std::size_t deux_points = ligne.find(':');
  const std::string_view champ = ligne.substr(0, deux_points);
  std::string_view valeur =
      deux_points == std::string_view::npos ? std::string_view() : ligne.substr(deux_points + 1);
  if (!valeur.empty() && valeur.front() == ' ') valeur.remove_prefix(1);
  if (champ != "data") return;
  if (a_donnees_) donnees_.push_back('\n');
  donnees_.append(valeur);
  a_donnees_ = true;
}

}  // namespace nerio::net
