// The notes page when a save cannot be written, and with text outside the
// system's code page: the text is never lost and the page says why.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>
#include <string>

#include "core/notes_file.h"
#include "fenetre.h"

using namespace nerio;
using namespace nerio::test;
namespace fs = std::filesystem;

class NotesSauvegardeTest : public QObject {
  Q_OBJECT

 private slots:
  void un_echec_garde_le_texte_et_le_dit_sur_la_page() {
    Bac bac;
    const fs::path f = bac.chemins.notes_file();
    const std::string ancien = notes_vers_octets("ancien");
    std::ofstream(f, std::ios::binary) << ancien;
    fs::permissions(f, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    ConsoleCapturee console;
    auto w = bac.fenetre();
    w->changer_page(QStringLiteral("notes"));
    auto* zone = enfant<QPlainTextEdit>(w->page_notes(), "notes_text");
    auto* statut = enfant<QLabel>(w->page_notes(), "statut_ouverture");
    const QString texte = QStringLiteral("ancien\nŁódź 😀 日本");
    zone->setPlainText(texte);
    QTest::mouseClick(enfant<QPushButton>(w.get(), "sauver_notes_button"), Qt::LeftButton);

    QCOMPARE(lire_fichier(f).value_or(""), ancien);
    QVERIFY2(statut->text().startsWith(QStringLiteral("❌ Notes non sauvegardées : ")),
             qPrintable(statut->text()));
    QVERIFY2(statut->text().contains(QStringLiteral("lecture seule")), qPrintable(statut->text()));
    QVERIFY(statut->isVisible());
    QVERIFY(QString::fromStdString(console.texte()).contains(QStringLiteral("Notes non sauvegardées")));
    QCOMPARE(w->activites().back().status, QStringLiteral("ERREUR"));
    // Leaving the page and coming back keeps the only copy of the text.
    w->changer_page(QStringLiteral("accueil"));
    w->changer_page(QStringLiteral("notes"));
    QCOMPARE(w->page_notes()->texte(), texte);

    // Once the file can be written the same text saves, the page's message
    // goes, and the page reads the file again when shown.
    fs::permissions(f, fs::perms::owner_write, fs::perm_options::add);
    QTest::mouseClick(enfant<QPushButton>(w.get(), "sauver_notes_button"), Qt::LeftButton);
    QCOMPARE(w->activites().back().texte, QStringLiteral("Sauvegardées!"));
    QCOMPARE(statut->text(), QString());
    QCOMPARE(QString::fromStdString(notes_depuis_octets(lire_fichier(f).value_or(""))), texte + "\n");
    ajouter_note(f, "ajoutée");
    w->changer_page(QStringLiteral("accueil"));
    w->changer_page(QStringLiteral("notes"));
    QCOMPARE(w->page_notes()->texte(), texte + QStringLiteral("\najoutée\n"));
  }
};

QTEST_MAIN(NotesSauvegardeTest)
#include "notes_sauvegarde_test.moc"
