// The choices added to the settings page (following the feed, French dates,
// the backup folders), what they change in the window, the search box's
// first click, and Qt's own texts and fonts.
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <filesystem>
#include <string>

#include "app/drawing/widgets.h"
#include "app/pages/parametres_choix.h"
#include "app/window/langue_qt.h"
#include "fenetre.h"
#include "geometrie.h"
#include "testkit/console.h"
#include "testkit/env.h"

using namespace nerio;
using namespace nerio::test;
namespace fs = std::filesystem;

namespace {

std::string fichier(const Bac& bac) {
  const auto t = lire_fichier(bac.chemins.config_file());
  return t ? *t : std::string("<absent>");
}

QLabel* label_de_texte(QWidget* w, const QString& texte) {
  for (QLabel* l : w->findChildren<QLabel*>())
    if (l->text() == texte) return l;
  qFatal("label %s missing", qPrintable(texte));
}

}  // namespace

class ReglagesAjoutesTest : public QObject {
  Q_OBJECT
 private slots:
  void deux_cases_eteintes_par_defaut_avant_le_demarrage() {
    Bac bac;
    auto w = bac.fenetre();
    auto* p = w->page_param();
    const auto y = [&](QWidget* x) { return x->mapTo(p->colonne_param(), QPoint(0, 0)).y(); };
    QLabel* demarrage = label_de_texte(p, QStringLiteral("🚀 DÉMARRAGE"));
    for (const char* cle : {"suivre_le_fil", "dates_francaises"}) {
      auto* b = enfant<QCheckBox>(p, cle);
      QVERIFY(!b->isChecked());
      QVERIFY(y(b) < y(demarrage));
      for (const bool attendu : {true, false}) {
        ConsoleCapturee console;
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(bac.settings->lire(Reglage<bool>{indice_reglage(cle)}), attendu);
        QVERIFY(fichier(bac).find("\"" + std::string(cle) + "\": " + (attendu ? "true" : "false")) !=
                std::string::npos);
        QCOMPARE(console.texte(), "⚙️ " + std::string(cle) + " = " + (attendu ? "true" : "false") + "\n");
      }
    }
    QVERIFY(bac.settings->modifier_config("dates_francaises", true));
    auto w2 = bac.fenetre();
    QVERIFY(enfant<QCheckBox>(w2->page_param(), "dates_francaises")->isChecked());
    QVERIFY(!enfant<QCheckBox>(w2->page_param(), "suivre_le_fil")->isChecked());
  }

  void la_date_du_tableau_de_bord_suit_le_reglage() {
    Bac bac;
    auto w = bac.fenetre();
    auto* date = enfant<QLabel>(w.get(), "date_label");
    const QRegularExpression anglais(QStringLiteral("^[A-Z][a-z]+day [0-9]{2} [A-Z][a-z]+ [0-9]{4}$"));
    const QRegularExpression francais(
        QStringLiteral("^(lundi|mardi|mercredi|jeudi|vendredi|samedi|dimanche) [0-9]{2} "
                       "(janvier|février|mars|avril|mai|juin|juillet|août|septembre|octobre|novembre|"
                       "décembre) [0-9]{4}$"));
    QVERIFY2(anglais.match(date->text()).hasMatch(), qPrintable(date->text()));
    // Changed from the page, it shows at once, without waiting for the next tick.
    QTest::mouseClick(enfant<QCheckBox>(w->page_param(), "dates_francaises"), Qt::LeftButton);
    QVERIFY2(francais.match(date->text()).hasMatch(), qPrintable(date->text()));
    QVERIFY(bac.settings->modifier_config("dates_francaises", false));
    QVERIFY2(anglais.match(date->text()).hasMatch(), qPrintable(date->text()));
  }

  void dossiers_de_sauvegarde_saisis_ou_choisis() {
    TempDir maison;
    VariableEnv home("HOME", maison.path().string().c_str());
    Bac bac;
    auto w = bac.fenetre();
    auto* p = w->page_param();
    auto* app = enfant<QLineEdit>(p, "dossier_application");
    auto* sav = enfant<QLineEdit>(p, "dossier_sauvegarde");
    // Empty settings: the platform's folders, shown greyed.
    QVERIFY(app->text().isEmpty() && sav->text().isEmpty());
#ifndef _WIN32
    QCOMPARE(app->placeholderText(), s(bac.chemins.data_dir.generic_string()));
    QCOMPARE(sav->placeholderText(), s((maison.path() / "NERIO").generic_string()));
#endif
    // Typed: stored when editing ends, trimmed, once.
    const std::string saisi = (bac.dir / "ailleurs").generic_string();
    {
      ConsoleCapturee console;
      sav->setText(QStringLiteral("  ") + s(saisi) + QStringLiteral(" "));
      emit sav->editingFinished();
      emit sav->editingFinished();
      QCOMPARE(bac.settings->valeur("dossier_sauvegarde"), Valeur(saisi));
      QCOMPARE(console.texte(), "⚙️ dossier_sauvegarde = " + saisi + "\n");
      QCOMPARE(sav->text(), s(saisi));
    }
    // Chosen: the button opens a folder chooser; its choice is stored at once.
    fs::create_directories(bac.dir / "choisi");
    auto* section = p->findChild<app::SectionSauvegarde*>(QStringLiteral("section_sauvegarde"));
    QVERIFY(section != nullptr);
    QTest::mouseClick(enfant<QPushButton>(p, "dossier_application_choisir"), Qt::LeftButton);
    QFileDialog* d = section->dialogue_dossier();
    QVERIFY(d != nullptr && d->isVisible());
    QCOMPARE(d->fileMode(), QFileDialog::Directory);
    const QString choisi = s((bac.dir / "choisi").generic_string());
    emit d->fileSelected(choisi);
    QCOMPARE(app->text(), choisi);
    QCOMPARE(bac.settings->valeur("dossier_application"), Valeur(choisi.toStdString()));
    d->close();
    // Emptied: back to the platform's folder.
    app->clear();
    emit app->editingFinished();
    QCOMPARE(bac.settings->valeur("dossier_application"), Valeur(""));
  }

  // Every label of the page that shares its row with a control keeps room
  // before it and shows its whole text, at the window's minimum size and at 1920 x 1080.
  void aucun_libelle_ne_touche_son_controle() {
    Bac bac;
    auto w = bac.fenetre();
    w->changer_page(QStringLiteral("parametres"));
    auto* p = w->page_param();
    for (const QSize taille : {w->minimumSize(), QSize(1920, 1080)}) {
      w->resize(taille);
      QApplication::processEvents();
      int rangees = 0;
      for (QLabel* l : p->colonne_param()->findChildren<QLabel*>()) {
        if (l->text().isEmpty() || !l->isVisible()) continue;
        const QRect rl = rect_dans(l, p->colonne_param());
        for (QWidget* c : l->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
          // A hidden control (rows of another choice) is drawn nowhere.
          if (c == l || qobject_cast<QLabel*>(c) != nullptr || !c->isVisible()) continue;
          const QRect rc = rect_dans(c, p->colonne_param());
          if (rc.bottom() < rl.top() || rc.top() > rl.bottom()) continue;  // another line
          ++rangees;
          QVERIFY2(coupe(l).isEmpty(), qPrintable(coupe(l)));
          QVERIFY2(rc.left() - rl.right() > 8, qPrintable(QStringLiteral("%1 à %2 px de son contrôle (%3x%4)")
                                                              .arg(l->text())
                                                              .arg(rc.left() - rl.right() - 1)
                                                              .arg(taille.width())
                                                              .arg(taille.height())));
        }
      }
      QVERIFY(rangees >= 16);  // every switch, the language box and the two folders
    }
  }

  void premier_clic_dans_la_recherche_selectionne_tout() {
    Bac bac;
    auto w = bac.fenetre();
    w->changer_page(QStringLiteral("restaurants"));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    auto* r = enfant<QLineEdit>(w.get(), "rest_search");
    const QString indice = r->text();
    QVERIFY(!indice.isEmpty());
    QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(r->width() / 2, r->height() / 2));
    QVERIFY(r->hasFocus());
    QCOMPARE(r->selectedText(), indice);
    QTest::keyClicks(r, "pizza");
    QCOMPARE(r->text(), QStringLiteral("pizza"));
    // Once inside, a click places the cursor as usual.
    QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(2, r->height() / 2));
    QVERIFY(r->selectedText().isEmpty());
    QCOMPARE(r->text(), QStringLiteral("pizza"));
  }

  void polices_sans_empattement_et_textes_de_qt_en_francais() {
    // Wherever "Segoe UI" is missing, the family drawn is one of the sans-serif list.
    const QString tiree = QFontInfo(app::police(10)).family();
    QVERIFY2(app::POLICES_DE_SECOURS.contains(tiree), qPrintable(tiree));
    QCOMPARE(app::police(10).styleHint(), QFont::SansSerif);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    QVERIFY(app::preparer_langue_qt(*qApp));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annuler"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "&Open"), QStringLiteral("&Ouvrir"));
    QVERIFY(app::POLICES_DE_SECOURS.contains(QFontInfo(QApplication::font()).family()));
  }
};

QTEST_MAIN(ReglagesAjoutesTest)
#include "reglages_ajoutes_test.moc"
