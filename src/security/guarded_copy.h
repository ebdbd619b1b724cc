#pragma once
// Backup and restore: the top level of one folder copied into another, with
// dangerous files refused and every notable step in the security log.
#include "security/security_log.h"

#include <string>

namespace nerio {

// False, after an "ALERT" line, when the file's extension is a dangerous one.
// Looks at the name only, never at the disk.
bool verifier_fichier(const std::string& path, SecurityLog& journal);

// Copies the entries of `source` into `dest`: top-level files checked by
// extension and size, sub-folders mirrored whole, ".nerio_data" and "build" left
// alone. True when the whole listing was handled. Every failure is logged and
// gives false, except that a failure to write the closing log line is thrown.
// `raison`, when given, receives the failure's text (what the log says).
bool sauvegarde_securisee(const std::string& source, const std::string& dest, SecurityLog& journal,
                          std::string* raison = nullptr);

}  // namespace nerio
