#pragma once
// Timers, alarms and reminders kept in "minuteurs.json" in the data folder.
// The window and neria-cli both change the file: every operation takes its
// lock, reads it as it is on disk, applies one change and writes it back
// whole through a temporary file. A file that cannot be read is put aside
// before it is replaced.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lecture_temps.h"

namespace nerio {

enum class GenreMinuteur { Minuteur, Reveil, Rappel };

struct Minuteur {
  std::int64_t id = 0;
  GenreMinuteur genre = GenreMinuteur::Minuteur;
  std::string objet;              // a reminder's text ("appeler maman"); empty otherwise
  std::chrono::seconds duree{0};  // a timer's length
  Instant echeance;               // when it is due
  Instant cree;                   // when it was set
};

// The settable clock every time decision goes through.
using Horloge = std::function<Instant()>;
// The system's clock; with NERIA_HORLOGE="AAAA-MM-JJTHH:MM[:SS]" (local
// time) in the environment, a clock that starts there and runs at the usual
// pace, to try a reminder of tomorrow today. A value it cannot read is
// reported on the console and ignored.
Horloge horloge_du_programme();

class MagasinMinuteurs {
 public:
  explicit MagasinMinuteurs(std::filesystem::path fichier);

  const std::filesystem::path& fichier() const { return fichier_; }

  // Gives it the next free number and stores it. Throws std::system_error
  // when the file cannot be written.
  Minuteur ajouter(Minuteur m);
  // Everything pending, soonest first (due ones too, until taken).
  std::vector<Minuteur> lister() const;
  // Removes those `choisir` picks from the list it is given (soonest first)
  // and returns them.
  std::vector<Minuteur> annuler(
      const std::function<std::vector<std::int64_t>(const std::vector<Minuteur>&)>& choisir);
  // Removes and returns everything due at `maintenant`, soonest first.
  std::vector<Minuteur> prendre_echus(Instant maintenant);
  // The soonest due time, if any.
  std::optional<Instant> prochaine_echeance() const;

 private:
  std::filesystem::path fichier_;
};

// The file's text and back; a record that does not hold together is dropped.
std::string minuteurs_en_texte(const std::vector<Minuteur>& liste, std::int64_t prochain_id);
struct EtatMinuteurs {
  std::vector<Minuteur> liste;
  std::int64_t prochain_id = 1;
  bool lisible = true;
};
EtatMinuteurs minuteurs_depuis_texte(std::string_view texte);

}  // namespace nerio
