#pragma once
// Messages about timers, alarms and reminders, answered here and never sent
// to the model: "mets un minuteur de 5 minutes", "réveille-moi à 7 h 30",
// "rappelle-moi demain à 9 h de payer le loyer", "quels sont mes rappels",
// "annule le rappel de maman". And what is shown and said when one is due.
#include <optional>
#include <string>
#include <string_view>

#include "engine/minuteurs.h"

namespace nerio {

// The reply, or nothing when the message is not about timers, alarms or
// reminders. Throws std::system_error when the file cannot be written.
std::optional<std::string> repondre_minuteur(std::string_view texte, MagasinMinuteurs& magasin,
                                             Instant maintenant);

// What the alert card shows and the voice says for one that is due now or,
// when `manque`, came due while the program was closed.
struct AnnonceMinuteur {
  std::string emoji;
  std::string titre;
  std::string texte;
  std::string parole;
};
AnnonceMinuteur annonce_minuteur(const Minuteur& m, bool manque, Instant maintenant);

// The same one due again five minutes from now ("Dans 5 min").
Minuteur repousser(const Minuteur& m, Instant maintenant);

// One line of a listing: "⏲️ Minuteur de 5 minutes — fin à 14:32".
std::string ligne_minuteur(const Minuteur& m, Instant maintenant);

}  // namespace nerio
