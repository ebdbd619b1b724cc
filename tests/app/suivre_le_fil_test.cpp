// The window's feed follows the setting suivre_le_fil: as stored at start,
// and at once when the settings page's check box changes it.
#include <QCheckBox>
#include <QScrollBar>
#include <optional>

#include "fenetre.h"

using namespace nerio;
using namespace nerio::test;

namespace {

QScrollBar* barre(NerioPro& w) {
  return w.feed()->findChild<QAbstractScrollArea*>(QStringLiteral("activites_canvas"))->verticalScrollBar();
}

// With the view at the end of a long feed, a new reply comes: whether the
// view is at the end after it (absent when the feed did not grow).
std::optional<bool> a_la_fin_apres_une_reponse(NerioPro& w) {
  if (!QTest::qWaitFor([&] { return w.feed()->au_repos(); })) return std::nullopt;
  barre(w)->setValue(barre(w)->maximum());
  const int avant = barre(w)->maximum();
  w.ajouter_bulle(app::Genre::bulle_assistant, QStringLiteral("Une réponse de plus, sur sa ligne."));
  if (!QTest::qWaitFor([&] { return w.feed()->au_repos(); }) || barre(w)->maximum() <= avant)
    return std::nullopt;
  return w.feed()->a_la_fin();
}

}  // namespace

class SuivreLeFilTest : public QObject {
  Q_OBJECT
 private slots:
  void le_fil_suit_le_reglage_data() {
    QTest::addColumn<bool>("au_depart");
    QTest::newRow("par défaut, la vue reste") << false;
    QTest::newRow("suivi dès le départ") << true;
  }
  void le_fil_suit_le_reglage() {
    QFETCH(bool, au_depart);
    Bac bac;
    if (au_depart) QVERIFY(bac.settings->modifier_config("suivre_le_fil", true));
    auto w = bac.fenetre();
    w->resize(1250, 780);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    for (int i = 0; i < 30; ++i)
      w->ajouter_carte(QStringLiteral("•"), QStringLiteral("Carte"), QString::number(i));
    QCOMPARE(w->feed()->suivre_le_fil(), au_depart);
    QCOMPARE(a_la_fin_apres_une_reponse(*w), std::optional<bool>(au_depart));
    // The check box turns it over for the very next entry, and back.
    auto* boite = enfant<QCheckBox>(w->page_param(), "suivre_le_fil");
    QCOMPARE(boite->isChecked(), au_depart);
    for (const bool attendu : {!au_depart, au_depart}) {
      QTest::mouseClick(boite, Qt::LeftButton);
      QCOMPARE(bac.settings->lire(reglage<bool>("suivre_le_fil")), attendu);
      QCOMPARE(w->feed()->suivre_le_fil(), attendu);
      QCOMPARE(a_la_fin_apres_une_reponse(*w), std::optional<bool>(attendu));
    }
  }
};

QTEST_MAIN(SuivreLeFilTest)
#include "suivre_le_fil_test.moc"
