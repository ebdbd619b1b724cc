#pragma once
// The append-only security log: one timestamped line per notable event.
#include <filesystem>
#include <string_view>

namespace nerio {

class SecurityLog {
 public:
  explicit SecurityLog(std::filesystem::path fichier);

  // Appends "[%Y-%m-%d %H:%M:%S] EVENT: details" and the platform's line end.
  // The details are written as given (no escaping, line ends included). The file
  // is opened, appended and closed for every line, under one mutex shared by
  // every instance so lines from different threads never interleave.
  // Throws std::system_error when the folder or the file cannot be written.
  void log_securite(std::string_view event, std::string_view details = {});

  const std::filesystem::path& fichier() const { return fichier_; }

 private:
  std::filesystem::path fichier_;
};

}  // namespace nerio
