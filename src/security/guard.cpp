#include "security/guard.h"

#include "core/text.h"

#include <array>
#include <cstddef>

namespace nerio {

namespace {

constexpr std::size_t LONGUEUR_MAX = 500;
constexpr std::size_t EXTRAIT_INJECTION = 50;

constexpr std::array<std::string_view, 6> MOTS_FILTRES = {
    "<script", "javascript:", "eval(", "exec(", "os.system", "rm -rf",
};

constexpr std::array<std::string_view, 12> MOTIFS_INJECTION = {
    "'; DROP TABLE", "1=1",   "' OR '1'='1", "<script>",   "javascript:", "onerror=",
    "onload=",       "eval(", "exec(",       "__import__", "subprocess",  "os.system",
};

constexpr std::size_t LONGUEUR_MIN_CLE = 10;
constexpr std::array<std::string_view, 5> MOTS_CLE_FACTICE = {"test", "fake", "dummy", "example", "xxx"};

}  // namespace

std::string valider_entree(std::string_view texte) {
  if (texte.empty()) return {};
  const std::string garde = text::couper(texte, LONGUEUR_MAX);
  const std::string bas = text::minuscules(garde);
  for (auto mot : MOTS_FILTRES) {
    if (text::contient(bas, mot)) return {};
  }
  return text::sans_blancs(garde);
}

bool detecter_injection(std::string_view texte, SecurityLog& journal) {
  const std::string bas = text::minuscules(texte);
  for (auto motif : MOTIFS_INJECTION) {
    if (text::contient(bas, text::minuscules(motif))) {
      journal.log_securite("INJECTION", "Tentative détectée: " + text::couper(texte, EXTRAIT_INJECTION));
      return true;
    }
  }
  return false;
}

bool valider_cle(std::string_view cle) {
  if (cle.empty() || text::longueur(cle) < LONGUEUR_MIN_CLE) return false;
  const std::string bas = text::minuscules(cle);
  for (auto mot : MOTS_CLE_FACTICE) {
    if (text::contient(bas, mot)) return false;
  }
  return true;
}

std::string masquer_cle(std::string_view cle) {
  const std::size_t n = text::longueur(cle);
  if (cle.empty() || n < 8) return "***";
  // Two characters at each end, never more: four of eleven already told too
  // much of a short key. Cut by code points but copy the original bytes.
  const std::string debut = text::couper(cle, 2);
  const std::size_t octets_avant_fin = text::couper(cle, n - 2).size();
  std::string masque = debut;
  masque.append(n - 4, '*');
  masque.append(cle.substr(octets_avant_fin));
  return masque;
}

void journaliser_cle_au_demarrage(SecurityLog& journal, std::string_view api_key) {
  if (!api_key.empty() && valider_cle(api_key)) {
    journal.log_securite("INIT", "Clé API chargée: " + masquer_cle(api_key));
  } else {
    journal.log_securite("INIT", "Clé Mimo absente de l'environnement");
  }
}

}  // namespace nerio
