// The window's page state on its own, without an application: what listeners
// are told, in which order, and that a removed one hears nothing more.
#include <QtTest>
#include <string>
#include <vector>

#include "app/model/etat_fenetre.h"

using nerio::app::EtatFenetre;

class EtatFenetreTest : public QObject {
  Q_OBJECT
 private slots:
  void commence_a_l_accueil() {
    const EtatFenetre etat;
    QCOMPARE(etat.page(), std::string("accueil"));
    QVERIFY(etat.accueil());
  }

  void chaque_demande_est_annoncee_meme_la_page_affichee() {
    EtatFenetre etat;
    std::vector<std::string> vu;
    etat.ajouter_ecouteur([&](const std::string& p) { vu.push_back("a:" + p + ":" + etat.page()); });
    etat.ajouter_ecouteur([&](const std::string& p) { vu.push_back("b:" + p); });
    etat.changer_page("notes");
    etat.changer_page("notes");
    etat.changer_page("accueil");
    const std::vector<std::string> attendu{"a:notes:notes", "b:notes",           "a:notes:notes",
                                           "b:notes",       "a:accueil:accueil", "b:accueil"};
    QCOMPARE(vu, attendu);
    QVERIFY(etat.accueil());
  }

  void un_ecouteur_retire_n_entend_plus_rien() {
    EtatFenetre etat;
    int premier = 0, second = 0;
    const std::size_t id = etat.ajouter_ecouteur([&](const std::string&) { ++premier; });
    etat.ajouter_ecouteur([&](const std::string&) { ++second; });
    etat.changer_page("securite");
    etat.retirer_ecouteur(id);
    etat.changer_page("parametres");
    QCOMPARE(premier, 1);
    QCOMPARE(second, 2);
    QVERIFY(!etat.accueil());
  }

  void un_ecouteur_qui_change_de_page_fait_taire_l_ancienne() {
    // Going back home from inside a listener: the later listener hears the
    // new page only, never the stale one after it.
    EtatFenetre etat;
    std::vector<std::string> vu;
    etat.ajouter_ecouteur([&](const std::string& p) {
      if (p == "videos") etat.changer_page("accueil");
    });
    etat.ajouter_ecouteur([&](const std::string& p) { vu.push_back(p); });
    etat.changer_page("videos");
    QCOMPARE(vu, std::vector<std::string>{"accueil"});
    QCOMPARE(etat.page(), std::string("accueil"));
  }
};

QTEST_APPLESS_MAIN(EtatFenetreTest)
#include "etat_fenetre_test.moc"
