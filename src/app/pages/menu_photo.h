#pragma once
// The copy of a restaurant's menu photo in the data folder: its file name, a
// name no other restaurant's photo uses, and a copy that only takes that name
// once the store has accepted the registration.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace nerio::app {

// The chosen file's extension: its name from the last dot on, in lower case,
// keeping only a-z and 0-9 and at most 10 of them, so the final name stays
// far under the 255 bytes a file name may have; empty when nothing is left.
std::string extension_menu(const std::filesystem::path& choisi);

// The name as typed, in lower case, each run of characters other than a-z and
// 0-9 made one "-", with no "-" at either end; "menu" when nothing is left.
// Cut at 100 characters, and a device name of Windows ("con", "aux", "lpt1"...)
// gets "-menu" after it, so the photo can always be written.
std::string base_menu(std::string_view nom_saisi);

// dossier/base+ext, or the first of base-2, base-3, ... when a path in
// `utilises` (the photos of the stored restaurants) already names it or a
// file of that name is already in `dossier`.
std::filesystem::path chemin_menu_libre(const std::filesystem::path& dossier, const std::string& base,
                                        const std::string& ext, const std::vector<std::string>& utilises);

// The chosen photo copied (content and times) to a temporary file named after
// `modele` (in its folder). garder() renames it to its final name; otherwise
// the destructor removes it, so a refused registration leaves nothing behind.
class CopieMenu {
 public:
  // Throws std::filesystem::filesystem_error when the copy fails (nothing is
  // left behind then either).
  CopieMenu(const std::filesystem::path& source, const std::filesystem::path& modele);
  ~CopieMenu();
  CopieMenu(const CopieMenu&) = delete;
  CopieMenu& operator=(const CopieMenu&) = delete;

  // Throws std::filesystem::filesystem_error when the rename fails.
  void garder(std::filesystem::path final);
  const std::filesystem::path& final() const { return final_; }
  const std::filesystem::path& temporaire() const { return temporaire_; }

 private:
  std::filesystem::path final_;
  std::filesystem::path temporaire_;
  bool garde_ = false;
};

// Temporary copies that a run ended before settling (a crash mid-registration),
// removed when they are older than a day, so a registration under way in
// another window of the program is never touched.
void nettoyer_copies_abandonnees(const std::filesystem::path& dossier);

}  // namespace nerio::app
