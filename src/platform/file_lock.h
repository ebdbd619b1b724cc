#pragma once
// Advisory locks between processes that share a state file, and the process
// ids that name the temporary files left behind by a killed writer.
#include <cstdint>
#include <filesystem>

namespace nerio::platform {

// An exclusive advisory lock on `chemin` (created when missing, never
// removed), held from construction until destruction. Blocks until every
// other holder, in this process or another, has let go. Throws
// std::system_error when the file cannot be opened or locked.
// flock on POSIX, LockFileEx on Windows: both are released by the system
// when the holder dies, so a killed writer never leaves the file locked.
class VerrouFichier {
 public:
  explicit VerrouFichier(const std::filesystem::path& chemin);
  ~VerrouFichier();
  VerrouFichier(VerrouFichier&& autre) noexcept;
  VerrouFichier& operator=(VerrouFichier&&) = delete;
  VerrouFichier(const VerrouFichier&) = delete;
  VerrouFichier& operator=(const VerrouFichier&) = delete;

 private:
  std::intptr_t poignee_;  // a file descriptor or a HANDLE; -1 once moved from
};

std::uint64_t id_processus();
// False only when no process with this id exists any more.
bool processus_existe(std::uint64_t id);

}  // namespace nerio::platform
