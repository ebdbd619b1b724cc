#include "core/json_file.h"

#include "core/path_text.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace nerio {

std::string_view fin_de_ligne() {
#ifdef _WIN32
  return "\r\n";
#else
  return "\n";
#endif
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

std::optional<std::string> lire_fichier(const std::filesystem::path& chemin) {
  std::ifstream in(chemin, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(ss).str();
}

namespace {

[[noreturn]] void echec(const std::string& quoi, const std::filesystem::path& chemin, int err) {
  throw std::system_error(err ? err : EIO, std::generic_category(), quoi + " " + utf8(chemin));
}

std::filesystem::path nom_temporaire(const std::filesystem::path& chemin) {
  static std::atomic<unsigned> compteur{0};
  auto nom = utf8(chemin.filename()) + ".tmp" + std::to_string(compteur.fetch_add(1));
#ifndef _WIN32
  nom += "." + std::to_string(::getpid());
#endif
  return chemin.parent_path() / chemin_utf8(nom);
}

}  // namespace

void ecrire_fichier_atomique(const std::filesystem::path& chemin, std::string_view octets) {
  std::error_code ec;
  if (!chemin.parent_path().empty()) std::filesystem::create_directories(chemin.parent_path(), ec);
  if (ec) echec("création du dossier de", chemin, ec.value());
  const auto tmp = nom_temporaire(chemin);
  {
    std::FILE* f = nullptr;
#ifdef _WIN32
    f = _wfopen(tmp.c_str(), L"wb");
#else
    f = std::fopen(tmp.c_str(), "wb");
#endif
    if (f == nullptr) echec("ouverture de", tmp, errno);
    const bool ok = std::fwrite(octets.data(), 1, octets.size(), f) == octets.size() && std::fflush(f) == 0;
    const int err = errno;
#ifndef _WIN32
    if (ok) ::fsync(::fileno(f));
#endif
    const bool ferme = std::fclose(f) == 0;
    if (!ok || !ferme) {
      std::filesystem::remove(tmp, ec);
      echec("écriture de", tmp, err);
    }
  }
  std::filesystem::rename(tmp, chemin, ec);  // replaces the target atomically
  if (ec) {
    std::error_code ignore;
    std::filesystem::remove(tmp, ignore);
    echec("remplacement de", chemin, ec.value());
  }
}

void ajouter_au_fichier(const std::filesystem::path& chemin, std::string_view octets) {
  std::ofstream out(chemin, std::ios::binary | std::ios::app);
  if (!out) echec("ouverture de", chemin, errno);
  out.write(octets.data(), static_cast<std::streamsize>(octets.size()));
  out.close();
  if (!out) echec("écriture de", chemin, errno);
}

}  // namespace nerio
