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

void _ajouter_hex(std::string& out, const char* prefixe, unsigned valeur, int chiffres) {
  static constexpr char HEX[] = "0123456789abcdef";
  out += prefixe;
  for (int i = chiffres - 1; i >= 0; --i) out += HEX[(valeur >> (4 * i)) & 0xF];
}

}  // namespace

std::string echapper_controles(std::string_view texte) {
  std::string out;
  out.reserve(texte.size());
  for (std::size_t i = 0; i < texte.size();) {
    char32_t cp = 0;
    const std::size_t n = text::lire_point(texte, i, cp);
    if (cp == text::OCTET_INVALIDE) {
      _ajouter_hex(out, "\\x", static_cast<unsigned char>(texte[i]), 2);
    } else if (cp == U'\n') {
      out += "\\n";
    } else if (cp == U'\r') {
      out += "\\r";
    } else if (cp == U'\t') {
      out += "\\t";
    } else if (cp < 0x20 || cp == 0x7F) {
      _ajouter_hex(out, "\\x", static_cast<unsigned>(cp), 2);
    } else if ((cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029) {
      _ajouter_hex(out, "\\u", static_cast<unsigned>(cp), 4);
    } else {
      out.append(texte.substr(i, n));
    }
    i += n;
  }
  return out;
}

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
