#pragma once
// A state file that cannot be used (malformed, past its cap, a link, a pipe)
// is never replaced where it stands: it is first renamed beside itself, so
// whatever it held can still be looked at or mended by hand.
#include <filesystem>
#include <functional>

namespace nerio {

// Why a file was put aside; the copy's name says it.
enum class RaisonMiseDeCote {
  illisible,  // "<name>.illisible-…": malformed, or not a regular file
  trop_gros,  // "<name>.trop-gros-…": past its cap, whatever it holds
};

// Renames `chemin` to "<name>.illisible-<date>-<heure>" (or ".trop-gros-"; a
// number added when that name is taken) in the same folder, whatever it is (a
// link or a pipe is renamed, never opened), prints one console line and tells
// the listener. Returns the new path, or an empty one when nothing was there
// or the rename failed (the console line then says why).
std::filesystem::path mettre_de_cote(const std::filesystem::path& chemin,
                                     RaisonMiseDeCote raison = RaisonMiseDeCote::illisible);
// What the name of a copy made by mettre_de_cote tells.
RaisonMiseDeCote raison_de_la_copie(const std::filesystem::path& copie);

// One listener for the whole process (the window shows a card), called on
// the thread that moved the file; an empty function removes it.
using EcouteurMiseDeCote =
    std::function<void(const std::filesystem::path& fichier, const std::filesystem::path& copie)>;
void ecouter_mises_de_cote(EcouteurMiseDeCote ecouteur);

}  // namespace nerio
