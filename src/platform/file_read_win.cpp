#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/file_read.h"

namespace nerio::platform {

std::optional<std::string> lire_fichier_entier(const std::filesystem::path& chemin) {
  std::ifstream in(chemin, std::ios::binary);
  // While a writer renames its new version over the file, Windows refuses to
  // open it (access denied) for a moment: that is not "no file".
  for (int essai = 0; !in && errno == EACCES && essai < 100; ++essai) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    errno = 0;
    in.clear();
    in.open(chemin, std::ios::binary);
  }
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(ss).str();
}

}  // namespace nerio::platform
