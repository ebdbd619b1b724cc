// A state file found unusable while the window is open: one card in the
// feed names the file and the copy it was kept under.
#include <QtTest>
#include <fstream>

#include "fenetre.h"

using namespace nerio;
using namespace nerio::test;

class FichierIllisibleTest : public QObject {
  Q_OBJECT
 private slots:
  void une_carte_nomme_le_fichier_mis_de_cote() {
    Bac bac;
    auto w = bac.fenetre();
    const std::size_t avant = w->activites().size();
    std::ofstream(bac.chemins.config_file(), std::ios::binary) << "{\"volume\": 0.5,}";
    QVERIFY(bac.settings->modifier_config("vitesse", Valeur(180LL)));
    QTRY_COMPARE_WITH_TIMEOUT(w->activites().size(), avant + 1, 2000);
    const app::Activite& carte = w->activites().back();
    QCOMPARE(carte.titre, QStringLiteral("Fichier illisible"));
    QCOMPARE(carte.statut, app::Statut::erreur);
    QVERIFY2(carte.texte.startsWith(
                 QStringLiteral("config.json était illisible : gardé sous config.json.illisible-")),
             qPrintable(carte.texte));
  }
};

QTEST_MAIN(FichierIllisibleTest)
#include "fichier_illisible_test.moc"
