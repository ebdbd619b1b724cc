#pragma once
// The append-only security log: one timestamped line per notable event.
#include <filesystem>
#include <string>
#include <string_view>

#include "core/text.h"

namespace nerio {

class SecurityLog {
 public:
  explicit SecurityLog(std::filesystem::path fichier);

  // Appends "[%Y-%m-%d %H:%M:%S] EVENT: details" and the platform's line end.
  // The event and the details go through echapper_controles, so one event is
  // always exactly one line whatever text the user typed. The file
  // is opened, appended and closed for every line, under one mutex shared by
  // every instance so lines from different threads never interleave.
  // Throws std::system_error when the folder or the file cannot be written.
  void log_securite(std::string_view event, std::string_view details = {});

  const std::filesystem::path& fichier() const { return fichier_; }

 private:
  std::filesystem::path fichier_;
};

// As text::echapper_controles: what the log holds of any text.
inline std::string echapper_controles(std::string_view texte) {
  return text::echapper_controles(texte);
}

}  // namespace nerio
