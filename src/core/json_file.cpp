#include "core/json_file.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <system_error>

#include "core/mise_de_cote.h"
#include "core/path_text.h"
#include "core/plafonds.h"
#include "platform/durable_replace.h"
#include "platform/file_read.h"
#include "platform/line_end.h"

namespace nerio {

std::string_view fin_de_ligne() {
  return platform::fin_de_ligne_du_systeme();
}

std::string avec_fins_de_ligne(std::string_view texte) {
  std::string out;
  out.reserve(texte.size() + texte.size() / 16);
  for (char ch : texte) {
    if (ch == '\n') {
      out.append(fin_de_ligne());
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

std::size_t profondeur_json(std::string_view texte, std::size_t plafond) {
  std::size_t niveau = 0;
  std::size_t plus_profond = 0;
  bool dans_chaine = false;
  for (std::size_t i = 0; i < texte.size(); ++i) {
    const char ch = texte[i];
    if (dans_chaine) {
      if (ch == '\\') {
        ++i;  // the escaped character cannot end the string
      } else if (ch == '"') {
        dans_chaine = false;
      }
    } else if (ch == '"') {
      dans_chaine = true;
    } else if (ch == '[' || ch == '{') {
      if (++niveau > plus_profond) plus_profond = niveau;
      if (plus_profond > plafond) return plus_profond;
    } else if ((ch == ']' || ch == '}') && niveau > 0) {
      --niveau;
    }
  }
  return plus_profond;
}

std::optional<std::string> lire_fichier(const std::filesystem::path& chemin) {
  return lire_fichier(chemin, PLAFOND_AUTRE);
}

std::optional<std::string> lire_fichier(const std::filesystem::path& chemin, std::size_t plafond) {
  auto lu = platform::lire_fichier_regulier(chemin, plafond);
  if (lu.etat != platform::EtatLecture::lu) return std::nullopt;
  return std::move(lu.octets);
}

namespace {

[[noreturn]] void echec(const std::string& quoi, const std::filesystem::path& chemin, std::error_code ec) {
  throw std::system_error(ec, quoi + " " + utf8(chemin));
}

[[noreturn]] void echec(const std::string& quoi, const std::filesystem::path& chemin, int err) {
  throw std::system_error(err ? err : EIO, std::generic_category(), quoi + " " + utf8(chemin));
}

std::string prefixe_temporaire(const std::filesystem::path& chemin) {
  return utf8(chemin.filename()) + ".tmp";
}

// "<name>.tmp<n>.<pid>": unique within the process by the counter, between
// processes by the id, which also tells a later start whether the writer is gone.
std::filesystem::path nom_temporaire(const std::filesystem::path& chemin) {
  static std::atomic<unsigned> compteur{0};
  const auto nom = prefixe_temporaire(chemin) + std::to_string(compteur.fetch_add(1)) + "." +
                   std::to_string(platform::id_processus());
  return chemin.parent_path() / chemin_utf8(nom);
}

// The writer's process id of a temporary file of `prefixe`, or nothing when
// the name is not one of ours.
std::optional<std::uint64_t> processus_du_temporaire(std::string_view nom, std::string_view prefixe) {
  if (nom.substr(0, prefixe.size()) != prefixe) return std::nullopt;
  nom.remove_prefix(prefixe.size());
  const auto point = nom.find('.');
  if (point == 0 || point == std::string_view::npos || point + 1 == nom.size()) return std::nullopt;
  for (std::size_t i = 0; i < nom.size(); ++i) {
    if (i != point && (nom[i] < '0' || nom[i] > '9')) return std::nullopt;
  }
  std::uint64_t id = 0;
  const auto fin = nom.data() + nom.size();
  if (std::from_chars(nom.data() + point + 1, fin, id).ptr != fin) return std::nullopt;
  return id;
}

enum class Restes { processus_disparus, tous };

void nettoyer(const std::filesystem::path& chemin, Restes quels) {
  const auto dossier = chemin.parent_path().empty() ? std::filesystem::path(".") : chemin.parent_path();
  const std::string prefixe = prefixe_temporaire(chemin);
  std::error_code ec;
  std::filesystem::directory_iterator it(dossier, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const auto id = processus_du_temporaire(utf8(it->path().filename()), prefixe);
    if (!id) continue;
    if (quels == Restes::tous || !platform::processus_existe(*id)) {
      std::error_code ignore;
      std::filesystem::remove(it->path(), ignore);
    }
  }
}

void ecrire_atomique(const std::filesystem::path& chemin, std::string_view octets, Restes restes) {
  std::error_code ec;
  if (!chemin.parent_path().empty()) std::filesystem::create_directories(chemin.parent_path(), ec);
  if (ec) echec("création du dossier de", chemin, ec.value());
  nettoyer(chemin, restes);
  const auto tmp = nom_temporaire(chemin);
  // On the disk before the rename, so a power cut leaves the old file or the new one.
  ec = platform::ecrire_sur_disque(tmp, octets);
  if (ec) {
    std::error_code ignore;
    std::filesystem::remove(tmp, ignore);
    echec("écriture de", tmp, ec);
  }
  ec = platform::remplacer_durablement(tmp, chemin);
  if (ec) {
    std::error_code ignore;
    std::filesystem::remove(tmp, ignore);
    echec("remplacement de", chemin, ec);
  }
}

std::filesystem::path chemin_du_verrou(const std::filesystem::path& chemin) {
  std::error_code ec;
  if (!chemin.parent_path().empty()) std::filesystem::create_directories(chemin.parent_path(), ec);
  if (ec) echec("création du dossier de", chemin, ec.value());
  auto verrou = chemin;
  verrou += ".lock";
  return verrou;
}

// A folder in a file's place is no file anyone wrote: it stays, and the
// write fails on it.
bool dossier_en_place(const std::filesystem::path& chemin) {
  std::error_code ec;
  return std::filesystem::is_directory(std::filesystem::symlink_status(chemin, ec));
}

platform::VerrouFichier verrouiller(const std::filesystem::path& chemin) {
  try {
    return platform::VerrouFichier(chemin_du_verrou(chemin));
  } catch (const std::system_error& e) {
    throw std::system_error(e.code(), "verrouillage de " + utf8(chemin));
  }
}

}  // namespace

void ecrire_fichier_atomique(const std::filesystem::path& chemin, std::string_view octets) {
  ecrire_atomique(chemin, octets, Restes::processus_disparus);
}

void nettoyer_temporaires(const std::filesystem::path& chemin) {
  nettoyer(chemin, Restes::processus_disparus);
}

FichierPartage::FichierPartage(std::filesystem::path chemin, std::size_t plafond)
    : chemin_(std::move(chemin)), plafond_(plafond), verrou_(verrouiller(chemin_)) {}

std::optional<std::string> FichierPartage::lire() {
  auto lu = platform::lire_fichier_regulier(chemin_, plafond_);
  plafond_depasse_ = lu.etat == platform::EtatLecture::trop_grand;
  if ((lu.etat == platform::EtatLecture::special && !dossier_en_place(chemin_)) || plafond_depasse_)
    a_garder_ = true;
  if (lu.etat != platform::EtatLecture::lu) return std::nullopt;
  return std::move(lu.octets);
}

void FichierPartage::ecrire(std::string_view octets) {
  if (a_garder_ || (!dossier_en_place(chemin_) && platform::existe_sans_etre_regulier(chemin_))) {
    // The rename below would replace the name: what it held is kept aside.
    // When even that fails, nothing is written over it.
    std::error_code ec;
    const auto raison =
        trop_gros_ && plafond_depasse_ ? RaisonMiseDeCote::trop_gros : RaisonMiseDeCote::illisible;
    if (mettre_de_cote(chemin_, raison).empty() &&
        std::filesystem::exists(std::filesystem::symlink_status(chemin_, ec)))
      echec("remplacement de", chemin_, EEXIST);
    a_garder_ = false;
  }
  ecrire_atomique(chemin_, octets, Restes::tous);
}

void ajouter_au_fichier(const std::filesystem::path& chemin, std::string_view octets) {
  if (const auto ec = platform::ajouter_a_fichier_regulier(chemin, octets)) echec("écriture de", chemin, ec);
}

}  // namespace nerio
