#include "app/pages/menu_photo.h"

#include <chrono>
#include <cstdint>
#include <random>
#include <set>
#include <system_error>

#include "core/path_text.h"
#include "core/text.h"
#include "platform/copy_metadata.h"

namespace nerio::app {

namespace fs = std::filesystem;

namespace {

// A temporary copy is named <final name>.neria-copie-<seconds since 1970>-<random>:
// the copy keeps the photo's own times, so its age has to live in its name.
constexpr std::string_view MARQUE = ".neria-copie-";
constexpr std::int64_t AGE_ABANDON = 24 * 3600;
constexpr std::size_t LONGUEUR_BASE = 100;
constexpr std::size_t LONGUEUR_EXTENSION = 10;

std::int64_t maintenant() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool meme_fichier(const fs::path& a, const fs::path& b) {
  if (a.lexically_normal() == b.lexically_normal()) return true;
  // Another spelling of the same file (letter case on Windows, a linked folder).
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

}  // namespace

std::string extension_menu(const fs::path& choisi) {
  const std::string nom = utf8(choisi.filename());
  const auto point = nom.rfind('.');
  if (point == std::string::npos) return {};
  std::string ext = ".";
  for (const char c : text::minuscules(std::string_view(nom).substr(point + 1))) {
    if (((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) && ext.size() <= LONGUEUR_EXTENSION) ext += c;
  }
  return ext.size() > 1 ? ext : std::string();
}

std::string base_menu(std::string_view nom_saisi) {
  const std::string bas = text::minuscules(nom_saisi);
  std::string base;
  bool tiret = false;
  for (const char c : bas) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      if (tiret && !base.empty()) base += '-';
      tiret = false;
      base += c;
    } else {
      // Every byte of a multi-byte character lands here too, so it counts once.
      tiret = true;
    }
  }
  // A file name has a length limit (255 bytes on most systems): a long name is
  // cut, or its photo could never be copied.
  if (base.size() > LONGUEUR_BASE) {
    base.resize(LONGUEUR_BASE);
    while (!base.empty() && base.back() == '-') base.pop_back();
  }
  if (base.empty()) return "menu";
  // Windows opens a device, not a file, under these names, whatever the extension.
  static const std::set<std::string> RESERVES = {
      "con",  "prn",  "aux",  "nul",  "com1", "com2", "com3", "com4", "com5", "com6", "com7",
      "com8", "com9", "lpt1", "lpt2", "lpt3", "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9"};
  if (RESERVES.count(base) != 0) base += "-menu";
  return base;
}

fs::path chemin_menu_libre(const fs::path& dossier, const std::string& base, const std::string& ext,
                           const std::vector<std::string>& utilises) {
  const auto pris = [&](const fs::path& candidat) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(candidat, ec))) return true;
    for (const std::string& u : utilises) {
      if (!u.empty() && meme_fichier(chemin_utf8(u), candidat)) return true;
    }
    return false;
  };
  fs::path candidat = dossier / chemin_utf8(base + ext);
  for (std::size_t n = 2; pris(candidat); ++n) {
    candidat = dossier / chemin_utf8(base + "-" + std::to_string(n) + ext);
  }
  return candidat;
}

CopieMenu::CopieMenu(const fs::path& source, const fs::path& modele) {
  std::random_device hasard;
  const std::uint64_t nombre = (static_cast<std::uint64_t>(hasard()) << 32) | hasard();
  temporaire_ = modele;
  temporaire_ +=
      chemin_utf8(std::string(MARQUE) + std::to_string(maintenant()) + "-" + std::to_string(nombre));
  try {
    platform::_copier_fichier_meta(source, temporaire_);
  } catch (...) {
    std::error_code ec;
    fs::remove(temporaire_, ec);
    throw;
  }
}

CopieMenu::~CopieMenu() {
  if (garde_) return;
  std::error_code ec;
  fs::remove(temporaire_, ec);
}

void CopieMenu::garder(fs::path final) {
  fs::rename(temporaire_, final);
  final_ = std::move(final);
  garde_ = true;
}

void nettoyer_copies_abandonnees(const fs::path& dossier) {
  std::error_code ec;
  const std::int64_t limite = maintenant() - AGE_ABANDON;
  for (fs::directory_iterator it(dossier, ec), fin; !ec && it != fin; it.increment(ec)) {
    const std::string nom = utf8(it->path().filename());
    const auto marque = nom.rfind(MARQUE);
    if (marque == std::string::npos) continue;
    const std::string reste = nom.substr(marque + MARQUE.size());
    const auto tiret = reste.find('-');
    if (tiret == 0 || tiret == std::string::npos) continue;
    std::int64_t cree = 0;
    bool chiffres = true;
    for (std::size_t i = 0; i < tiret && chiffres; ++i) {
      chiffres = reste[i] >= '0' && reste[i] <= '9';
      cree = cree * 10 + (reste[i] - '0');
    }
    if (!chiffres || tiret > 12 || cree > limite) continue;
    std::error_code ignore;
    fs::remove(it->path(), ignore);
  }
}

}  // namespace nerio::app
