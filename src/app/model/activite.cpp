#include "app/model/activite.h"

#include <array>
#include <utility>

namespace nerio::app {
namespace {

struct TexteStatut {
  Statut statut;
  const char* texte;
};

constexpr std::array<TexteStatut, 7> TEXTES_STATUT{{
    {Statut::terminee, "TERMINÉE"},
    {Statut::en_cours, "EN COURS"},
    {Statut::compris, "COMPRIS"},
    {Statut::a_reessayer, "À RÉESSAYER"},
    {Statut::erreur, "ERREUR"},
    {Statut::toi, "TOI"},
    {Statut::alerte, "ALERTE"},
}};

}  // namespace

QString texte_statut(Statut statut) {
  for (const TexteStatut& t : TEXTES_STATUT) {
    if (t.statut == statut) return QString::fromUtf8(t.texte);
  }
  return {};
}

Statut statut_depuis_texte(const QString& texte) {
  if (texte.contains(QStringLiteral("TERMINÉ"))) return Statut::terminee;
  if (texte.contains(QStringLiteral("EN COURS"))) return Statut::en_cours;
  for (const TexteStatut& t : TEXTES_STATUT) {
    if (texte == QString::fromUtf8(t.texte)) return t.statut;
  }
  return Statut::autre;
}

Genre genre_depuis_titre(const QString& titre) {
  if (titre == QStringLiteral("Toi")) return Genre::bulle_user;
  if (titre == QStringLiteral("Neria")) return Genre::bulle_assistant;
  return Genre::carte;
}

QString premiers_caracteres(const QString& texte, int n) {
  int i = 0;
  for (int vus = 0; i < texte.size() && vus < n; ++vus) {
    i += texte.at(i).isHighSurrogate() && i + 1 < texte.size() && texte.at(i + 1).isLowSurrogate() ? 2 : 1;
  }
  return texte.left(i);
}

Activite Activite::depuis_textes(QString emoji, QString titre, QString texte, QString status, QString time) {
  const Genre genre = genre_depuis_titre(titre);
  const Statut statut = statut_depuis_texte(status);
  return Activite{std::move(emoji),
                  std::move(titre),
                  std::move(texte),
                  std::move(status),
                  std::move(time),
                  genre,
                  statut};
}

Activite Activite::carte(QString emoji, QString titre, QString texte, Statut statut, QString time) {
  return Activite{std::move(emoji),
                  std::move(titre),
                  std::move(texte),
                  texte_statut(statut),
                  std::move(time),
                  Genre::carte,
                  statut};
}

Activite Activite::bulle(Genre cote, QString texte, QString time) {
  const bool user = cote == Genre::bulle_user;
  const Statut statut = user ? Statut::toi : Statut::terminee;
  return Activite{user ? QStringLiteral("👤") : QStringLiteral("ϟ"),
                  user ? QStringLiteral("Toi") : QStringLiteral("Neria"),
                  std::move(texte),
                  texte_statut(statut),
                  std::move(time),
                  user ? Genre::bulle_user : Genre::bulle_assistant,
                  statut};
}

}  // namespace nerio::app
