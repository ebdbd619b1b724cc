#pragma once
// Replacing a file so that a crash or a power cut leaves either the old
// content or the new one, whole: the new bytes reach the disk before the
// rename, and the rename itself is made durable.
#include <filesystem>
#include <string_view>
#include <system_error>

namespace nerio::platform {

// Creates (or truncates) `chemin`, writes `octets` and flushes them to the
// disk, not only to the system's cache. A failure leaves `chemin` behind for
// the caller to remove.
std::error_code ecrire_sur_disque(const std::filesystem::path& chemin, std::string_view octets);

// Renames `source` over `cible` in one step (the target is never missing)
// and waits until the rename is on the disk.
std::error_code remplacer_durablement(const std::filesystem::path& source,
                                      const std::filesystem::path& cible);

}  // namespace nerio::platform
