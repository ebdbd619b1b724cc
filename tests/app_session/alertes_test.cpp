// The alert cards of timers and reminders in the session model: shown with
// two buttons, answered once, and what "Dans 5 min" gives back to store.
#include <gtest/gtest.h>

#include <chrono>

#include "app/model/session.h"
#include "testkit/temp_dir.h"

using namespace nerio;
using namespace nerio::app;
using namespace std::chrono_literals;

namespace {

// Drives alert cards through the session model with every time passed in, so due times can be
// compared exactly. Raising an alert adds a card and returns its id with the spoken announcement.
// That id is then the handle for asking whether the card still waits, postponing it or stopping
// it. One test follows a card through its single answer, the other pushes a card out of the list
// before it is answered.
const Instant INSTANT = std::chrono::sys_days{std::chrono::January / 5 / 2027} + 13h + 27min;

Minuteur rappel() {
  Minuteur m;
  // A non-zero id, so that the 0 expected after postponing shows the id was reset and not merely
  // carried over.
  m.id = 7;
  m.genre = GenreMinuteur::Rappel;
  m.objet = "appeler maman";
  m.cree = INSTANT - 10min;
  m.echeance = INSTANT;
  return m;
}

TEST(Alertes, une_carte_d_alerte_a_deux_boutons_et_ne_repond_qu_une_fois) {
  test::TempDir dir;
  ModeleSession session(dir / "conversations.json");
  std::vector<std::pair<Changement, std::size_t>> entendus;
  session.ajouter_ecouteur([&](Changement c, std::size_t i) { entendus.emplace_back(c, i); });
  const auto a = session.alerte_minuteur(rappel(), false, INSTANT);
  ASSERT_EQ(session.activites().size(), 1u);
  const Activite& carte = session.activites().back();
  EXPECT_EQ(carte.id, a.carte);
  EXPECT_EQ(carte.genre, Genre::carte);
  EXPECT_EQ(carte.statut, Statut::alerte);
  EXPECT_EQ(carte.status.toStdString(), "ALERTE");
  EXPECT_EQ(carte.emoji.toStdString(), "🔔");
  EXPECT_EQ(carte.titre.toStdString(), "Rappel");
  EXPECT_EQ(carte.bouton.toStdString(), "Arrêter");
  EXPECT_EQ(carte.bouton_second.toStdString(), "Dans 5 min");
  EXPECT_EQ(a.annonce.parole, "Rappel : appeler maman.");
  EXPECT_TRUE(session.alerte_en_attente(a.carte));

  // Drops the notifications from raising the alert, so the count below covers the postponement
  // alone.
  entendus.clear();
  const auto encore = session.repousser_alerte(a.carte, INSTANT + 1min);
  ASSERT_TRUE(encore);
  EXPECT_EQ(encore->id, 0) << "stored again as a new one";
  EXPECT_EQ(encore->objet, "appeler maman");
  // The five minutes run from the answer, not from the old due time: answered at 13:28, due at
  // 13:33 rather than 13:32.
  EXPECT_EQ(encore->echeance, INSTANT + 6min);
  ASSERT_EQ(entendus.size(), 1u);
  EXPECT_EQ(entendus[0], std::pair(Changement::entree, std::size_t{0}));
  const Activite& fini = session.activites().back();
  EXPECT_EQ(fini.statut, Statut::terminee);
  EXPECT_TRUE(fini.bouton.isEmpty());
  EXPECT_TRUE(fini.bouton_second.isEmpty());
  EXPECT_TRUE(fini.texte.startsWith(QStringLiteral("appeler maman — Reporté à ")));
  // A second answer to the same card, from either button, does nothing.
  EXPECT_FALSE(session.repousser_alerte(a.carte, INSTANT + 2min));
  EXPECT_FALSE(session.arreter_alerte(a.carte));
  EXPECT_EQ(session.activites().back().texte, fini.texte);
}

TEST(Alertes, une_carte_partie_du_fil_n_attend_plus_rien) {
  test::TempDir dir;
  ModeleSession session(dir / "conversations.json");
  const auto a = session.alerte_minuteur(rappel(), true, INSTANT + 24h);
  EXPECT_EQ(session.activites().back().titre.toStdString(), "Rappel manqué");
  // Adding MAX_ACTIVITES further cards is what pushes the unanswered alert out of the list.
  for (int i = 0; i < MAX_ACTIVITES; ++i)
    session.ajouter(Activite::carte(QStringLiteral("✨"), QStringLiteral("Autre"), {}, Statut::terminee, {}));
  // Adding another alert forgets cards no longer shown.
  session.alerte_minuteur(rappel(), false, INSTANT);
  EXPECT_FALSE(session.alerte_en_attente(a.carte));
  EXPECT_FALSE(session.arreter_alerte(a.carte));
}

}  // namespace
