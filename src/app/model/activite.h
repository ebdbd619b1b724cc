#pragma once
// One entry of the home page's feed. What it is (a bubble of either side or a
// card) and its status are decided once, when the entry is made; the feed
// draws from those, never from the texts. Qt Core only: the texts are
// implicitly shared QStrings, so the feed view that draws an entry shares
// them instead of copying them.
#include <QString>
#include <cstdint>

namespace nerio::app {

inline constexpr int MAX_ACTIVITES = 50;
inline constexpr int COUPE_CARTE = 200;  // characters of a card's body on screen

enum class Genre { carte, bulle_user, bulle_assistant };

// The statuses the program gives, and `autre` for any other text.
enum class Statut { terminee, en_cours, compris, a_reessayer, erreur, toi, alerte, autre };

// "TERMINÉE", "EN COURS", "COMPRIS", "À RÉESSAYER", "ERREUR", "TOI", "ALERTE"; empty for `autre`.
QString texte_statut(Statut statut);
// A text given from outside: anything holding "TERMINÉ" is done, anything
// holding "EN COURS" is running, the program's own texts are themselves.
Statut statut_depuis_texte(const QString& texte);
// "Toi" and "Neria" are the two sides of the chat; every other title is a card.
Genre genre_depuis_titre(const QString& titre);
// The first `n` characters (code points, so an emoji is never split in two).
QString premiers_caracteres(const QString& texte, int n);

struct Activite {
  QString emoji;
  QString titre;
  QString texte;   // whole; cuts apply only when drawing
  QString status;  // the badge's text
  QString time;    // "%H:%M:%S", or the stored "%H:%M" of a reopened message
  Genre genre = Genre::carte;
  Statut statut = Statut::terminee;
  QString source{};         // where a reply came from, shown small under its bubble; empty: nothing shown
  QString bouton{};         // a card's button, its text, which asks for what the title names; empty: none
  QString bouton_second{};  // a second button beside it, told apart by the entry's id; empty: none
  std::uint64_t id = 0;     // set on an entry that changes after it is shown (a reply still arriving)

  // An entry from texts alone, kind and status read from them.
  static Activite depuis_textes(QString emoji, QString titre, QString texte, QString status, QString time);
  static Activite carte(QString emoji, QString titre, QString texte, Statut statut, QString time);
  // A chat bubble: "👤" "Toi" "TOI" for the user, "ϟ" "Neria" "TERMINÉE" for a reply.
  static Activite bulle(Genre cote, QString texte, QString time);

  bool operator==(const Activite&) const = default;
};

}  // namespace nerio::app
