#include "security/security_log.h"

#include "core/json_file.h"
#include "core/path_text.h"
#include "core/text.h"
#include "core/time_format.h"

#include <mutex>
#include <string>
#include <system_error>
#include <utility>

namespace nerio {

namespace {

// Detached threads may still log while the process ends: never destroyed.
std::mutex& _mutex_journal() {
  static std::mutex* m = new std::mutex;
  return *m;
}

}  // namespace

SecurityLog::SecurityLog(std::filesystem::path fichier) : fichier_(std::move(fichier)) {}

void SecurityLog::log_securite(std::string_view event, std::string_view details) {
  std::lock_guard<std::mutex> verrou(_mutex_journal());
  const auto dossier = fichier_.parent_path();
  if (!dossier.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(dossier, ec);
    if (ec) throw std::system_error(ec, "création du dossier " + utf8(dossier));
  }
  std::string ligne;
  ligne.reserve(32 + event.size() + details.size());
  ligne += '[';
  ligne += format_heure_locale("%Y-%m-%d %H:%M:%S");
  ligne += "] ";
  ligne += echapper_controles(event);
  ligne += ": ";
  ligne += echapper_controles(details);
  ligne += fin_de_ligne();
  ajouter_au_fichier(fichier_, ligne);
}

}  // namespace nerio
