#pragma once
// The keys of one service, each kept for the origin (scheme, host, port) it
// was saved for. Asking for the key of another address gives none: a key
// never follows an address the user changed, nor a preset picked in a list.
// Each key is sealed for this user through the secret store (a key in the
// keyring, or DPAPI); where nothing can seal, the file is owner-only.
//
// The file: {"cles": [{"origine": "https://h:443", "protection": "secret-service"
//   | "dpapi" | "permissions", "cle": "<hex of the sealed bytes, or the key>"}]}.
// A sealed key holds its origin too, so one moved to another entry does not open.
// The older single-key form {"protection": ..., "cle": ...} is read as the
// key of the origin `origine_heritee` gives when it is first read.
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/secret_store.h"

namespace nerio::net {

class ClesParOrigine {
 public:
  // `usage` names the purpose for the secret store ("ia_cle"): keys sealed
  // for one usage do not open under another.
  ClesParOrigine(std::filesystem::path fichier, std::string usage,
                 std::function<std::string()> origine_heritee = {});

  // The key saved for the origin of `adresse`; "" when none is, the address
  // is not an http(s) one, or the key cannot be opened. The first call reads
  // the file and may block on the keyring: never on the UI thread.
  std::string lire(std::string_view adresse);
  // Saves `cle` for the origin of `adresse` (empty: forgets that origin's
  // key; the file goes when none is left). Keys of other origins stay.
  // Blocks like lire(). Throws std::system_error / std::runtime_error when it
  // cannot be written (an address that has no origin included); the earlier
  // keys then stay. Says whether the system sealed it.
  platform::Protection enregistrer(std::string_view adresse, std::string_view cle);

  const std::filesystem::path& fichier() const { return fichier_; }

 private:
  struct Entree {
    std::string protection;             // as in the file
    std::string cle;                    // as in the file (sealed hex, or the key)
    std::optional<std::string> claire;  // opened, or nothing when it cannot be
  };
  void _charger();
  std::optional<std::string> _ouvrir(const std::string& origine, const Entree& e, bool heritee) const;
  void _ecrire() const;

  std::filesystem::path fichier_;
  std::string usage_;
  std::function<std::string()> origine_heritee_;
  std::mutex mutex_;
  bool charge_ = false;
  std::map<std::string, Entree> entrees_;  // by origine_de(...).texte()
};

}  // namespace nerio::net
