// The settings page: what it shows from the record, what each control writes
// (file and console line at every change), the voice test, and the start-up
// switch with its failures.
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QWheelEvent>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/pages/parametres_page.h"
#include "fenetre.h"
#include "geometrie.h"
#include "platform/autostart.h"

using namespace nerio;
using namespace nerio::test;
using nerio::app::DELAI_GLISSEMENT;
namespace fs = std::filesystem;

namespace {

// The switch names the platform's own start at logon.
#ifdef _WIN32
const char* const LIBELLE_DEMARRAGE = "Démarrer avec Windows";
// Title of the activity posted when the switch fails. It is worded apart from the switch's label
// and also depends on the platform, so the failure test compares with this constant and not with a
// fixed text.
const char* const TITRE_ECHEC_DEMARRAGE = "Démarrage Windows";
#else
const char* const LIBELLE_DEMARRAGE = "Démarrer avec la session";
const char* const TITRE_ECHEC_DEMARRAGE = "Démarrage avec la session";
#endif

// XDG_CONFIG_HOME pointed at a scratch folder for the life of the object.
struct ConfigUtilisateur {
  TempDir dir;
  // Members are initialised in order before the constructor's body, so the old value is read
  // before it is replaced. qgetenv returns an empty array both for an unset and for an empty
  // variable, which is why avait is kept beside it.
  QByteArray avant = qgetenv("XDG_CONFIG_HOME");
  bool avait = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
  ConfigUtilisateur() { qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir.path().string())); }
  // Puts back the exact former state: a variable that did not exist is removed, not left empty.
  // The scratch folder is deleted after this body, once nothing points to it.
  ~ConfigUtilisateur() {
    if (avait) {
      qputenv("XDG_CONFIG_HOME", avant);
    } else {
      qunsetenv("XDG_CONFIG_HOME");
    }
  }
  // Only names the path. Neither the file nor the autostart folder is created here, and the
  // start-up tests rely on both being absent at first.
  fs::path entree() const { return dir.path() / "autostart" / "neria.desktop"; }
};

// A missing file gives a marker instead of an empty string, so a search for a member fails
// plainly, and a before-and-after comparison also notices a file that appears.
std::string fichier(const Bac& bac) {
  const auto t = lire_fichier(bac.chemins.config_file());
  return t ? *t : std::string("<absent>");
}

// findChildren goes down through all levels, so labels inside nested panels are included.
QStringList textes_des_labels(QWidget* w) {
  QStringList out;
  for (QLabel* l : w->findChildren<QLabel*>()) out << l->text();
  return out;
}

}  // namespace

// Each test creates its ConfigUtilisateur before the Bac and the window, so the page looks for the
// start-up entry in a scratch folder and not in the user's own, and the variable is restored only
// after the window is gone. A change of setting is then checked in up to three places: the
// Settings record, the text of the file, and the console line. Comparing the whole console text
// also catches a second write.
class SettingsPageTest : public QObject {
  Q_OBJECT
 private slots:
  void page_enregistree_et_textes() {
    ConfigUtilisateur conf;
    Bac bac;
    auto w = bac.fenetre();
    QVERIFY(w->page_param() != nullptr);
    QCOMPARE(w->pages().at(QStringLiteral("parametres")), static_cast<QWidget*>(w->page_param()));
    const QStringList labels = textes_des_labels(w->page_param());
    for (const char* t : {"⚙️ PARAMÈTRES NERIO",
                          "🎤 VOIX",
                          "Voix activée",
                          "🌍 Langue du micro et de la voix",
                          "Volume:",
                          "Vitesse:",
                          "🎙️ MICROPHONE / ÉCOUTE",
                          "Micro autorisé",
                          "Mot d'activation: 'yo nerio'",
                          "🧠 IA",
                          "Modèle: mimo-v2.5",
                          "Créativité:",
                          "🤖 AGENTS",
                          "🎬 Sefa (Vidéos)",
                          "⌨ Dravo (Code)",
                          "💻 RECHERCHE DE CODE",
                          "GitHub ON/OFF",
                          "Vérification sécurité",
                          "🛡️ SÉCURITÉ",
                          "Scan automatique",
                          "Scan au démarrage",
                          "📝 NOTES",
                          "Sauvegarde auto",
                          "🎨 APPARENCE",
                          "Animations",
                          "Effets néon",
                          "🚀 DÉMARRAGE",
                          LIBELLE_DEMARRAGE}) {
      // contains on a list compares whole strings, so a label with extra words around the expected
      // text does not count.
      QVERIFY2(labels.contains(QString::fromUtf8(t)), t);
    }
    const app::Palette c;
    // Relies on the page's title being the first label that findChildren returns; a label created
    // ahead of it would break these checks.
    auto* titre = w->page_param()->findChildren<QLabel*>().front();
    QCOMPARE(titre->text(), QStringLiteral("⚙️ PARAMÈTRES NERIO"));
    QCOMPARE(titre->font().pointSize(), 18);
    QVERIFY(titre->font().bold());
    QCOMPARE(titre->palette().color(QPalette::WindowText), c.gold);
    // Colour tells the role of a text: gold for a section's title, gray for information, white for
    // the name of a switch.
    for (QLabel* l : w->page_param()->findChildren<QLabel*>()) {
      if (l->text() == QStringLiteral("🧠 IA")) {
        QCOMPARE(l->font().pointSize(), 12);
        QCOMPARE(l->palette().color(QPalette::WindowText), c.gold);
      }
      if (l->text() == QStringLiteral("Modèle: mimo-v2.5"))
        QCOMPARE(l->palette().color(QPalette::WindowText), c.gray);
      if (l->text() == QStringLiteral("Effets néon"))
        QCOMPARE(l->palette().color(QPalette::WindowText), c.white);
    }
    auto* bouton = enfant<QPushButton>(w.get(), "test_voix");
    QCOMPARE(bouton->text(), QStringLiteral("🔊 Tester la voix sélectionnée"));
    QCOMPARE(bouton->font().pointSize(), 9);
    QStringList noms;
    for (int i = 0; i < w->page_param()->langue_var()->count(); ++i)
      noms << w->page_param()->langue_var()->itemText(i);
    // The order counts as much as the names: the keyboard test further down expects English just
    // after Français, and Italiano at the end.
    QCOMPARE(noms, (QStringList{"Français", "English", "Español", "Deutsch", "Polski", "Italiano"}));
    QCOMPARE(w->page_param()->scale_vol()->maximumWidth(), 300);
    // Building the page writes nothing.
    QVERIFY(!fs::exists(bac.chemins.config_file()));
  }

  void etat_initial_depuis_le_record() {
    ConfigUtilisateur conf;
    Bac bac;
    ecrire_fichier_atomique(bac.chemins.config_file(),
                            R"({"langue": "xx", "volume": 0.375, "vitesse": 300, "ia_creativite": 0.3,)"
                            R"( "neon": false, "mot_activation": "salut toi", "dravo_actif": false})");
    // The Bac's own Settings was made before the file was written, so it is replaced by one that
    // reads it. This must come before the window is opened, as the page takes its state from the
    // record when it is built.
    bac.settings = std::make_unique<Settings>(bac.chemins.config_file());
    auto w = bac.fenetre();
    auto* p = w->page_param();
    // "xx" matches no language in the box, which then shows the first entry.
    QCOMPARE(p->langue_var()->currentText(), QStringLiteral("Français"));
    // 0.375 times 100 is 37.5, shown as 38; cutting the decimals off would give 37.
    QCOMPARE(p->scale_vol()->value(), 38);   // rounded
    // The file says 300, above the slider's top of 250, so the slider stops at 250.
    QCOMPARE(p->scale_vit()->value(), 250);  // held in range
    QCOMPARE(p->scale_creat()->value(), 30);
    QVERIFY(!p->var_neon()->isChecked());
    QVERIFY(!p->var_dravo()->isChecked());
    // The file has no member for the voice, so its default, on, applies. The start-up switch does
    // not come from this record at all: it is off because the scratch folder holds no autostart
    // entry.
    QVERIFY(p->var_voix()->isChecked());
    QVERIFY(!p->var_demarrage()->isChecked());
    QVERIFY(textes_des_labels(p).contains(QStringLiteral("Mot d'activation: 'salut toi'")));
    // The unknown code stays until a language is chosen.
    QCOMPARE(bac.settings->langue(), std::string("xx"));

    // The opposite case: a known code selects its own language. A separate Bac keeps the first
    // record out of it.
    Bac autre;
    ecrire_fichier_atomique(autre.chemins.config_file(), R"({"langue": "de"})");
    autre.settings = std::make_unique<Settings>(autre.chemins.config_file());
    auto w2 = autre.fenetre();
    QCOMPARE(w2->page_param()->langue_var()->currentText(), QStringLiteral("Deutsch"));
  }

  void chaque_case_ecrit_sa_cle() {
    ConfigUtilisateur conf;
    Bac bac;
    auto w = bac.fenetre();
    // Each name serves twice, as the box's object name and as the setting's key. These switches
    // all start ticked; those that start off are tested elsewhere.
    for (const char* cle :
         {"voix_active", "ecoute_auto", "sefa_actif", "dravo_actif", "github_on", "verif_securite",
          "scan_auto", "scan_demarrage", "notes_auto_save", "animations", "neon"}) {
      auto* b = enfant<QCheckBox>(w->page_param(), cle);
      QVERIFY2(b->isChecked(), cle);
      // The first click switches off and the second on again, so both values are seen written and
      // the next key starts from an unchanged page.
      for (const bool attendu : {false, true}) {
        // A new capture for each click, so the exact comparison below allows one line only. For
        // neon switched off, the file must hold "neon": false and the console "⚙️ neon = false".
        ConsoleCapturee console;
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(b->isChecked(), attendu);
        QCOMPARE(bac.settings->booleen(cle), attendu);
        const std::string membre = std::string("\"") + cle + "\": " + (attendu ? "true" : "false");
        QVERIFY2(fichier(bac).find(membre) != std::string::npos, cle);
        QCOMPARE(console.texte(), std::string("⚙️ ") + cle + " = " + (attendu ? "true" : "false") + "\n");
      }
    }
  }

  void reponses_progressives_dans_la_derniere_section_eteintes_par_defaut() {
    ConfigUtilisateur conf;
    Bac bac;
    auto w = bac.fenetre();
    auto* p = w->page_param();
    // Its own section, under the start-up one, at the end of the column.
    QLabel *section = nullptr, *texte = nullptr, *demarrage = nullptr, *service_ia = nullptr;
    // Labels have no object names to go by here, so they are found by their text in one pass. One
    // that is not found stays null and is caught before its position is read.
    for (QLabel* l : p->findChildren<QLabel*>()) {
      if (l->text() == QStringLiteral("💬 RÉPONSES")) section = l;
      if (l->text() == QStringLiteral("🧠 SERVICE IA")) service_ia = l;
      if (l->text() == QStringLiteral("Réponses progressives (affichées et lues pendant qu'elles arrivent)"))
        texte = l;
      if (l->text() == QString::fromUtf8(LIBELLE_DEMARRAGE)) demarrage = l;
    }
    QVERIFY(section && texte && demarrage);
    // Positions are mapped into the column that holds all sections, which makes widgets from
    // different panels comparable and leaves scrolling out of the result.
    const auto y = [&](QWidget* x) { return x->mapTo(p->colonne_param(), QPoint(0, 0)).y(); };
    QVERIFY(y(demarrage) < y(section));
    QVERIFY(y(section) < y(texte));
    const QStringList dans_la_section = {QStringLiteral("reponse_progressive"),
                                         QStringLiteral("afficher_source")};
    // The section ends where the next one, "🧠 SERVICE IA", begins.
    QVERIFY(service_ia != nullptr && y(section) < y(service_ia));
    // Each box of the column must be one of the two named ones or lie above the section's title or
    // below the next title. A third switch put into this section would fail here.
    for (QCheckBox* b : p->colonne_param()->findChildren<QCheckBox*>())
      QVERIFY2(dans_la_section.contains(b->objectName()) || y(b) < y(section) || y(b) > y(service_ia),
               qPrintable(b->objectName()));
    QCOMPARE(enfant<QCheckBox>(p, "reponse_progressive"), p->var_progressive());
    QVERIFY(!fs::exists(bac.chemins.config_file()));
    for (const QString& cle : dans_la_section) {
      auto* b = enfant<QCheckBox>(p, qPrintable(cle));
      QVERIFY(y(section) < y(b));
      QVERIFY(!b->isChecked());
      // Reversed compared with the other switches, since these two start off: the first click
      // turns them on.
      for (const bool attendu : {true, false}) {
        ConsoleCapturee console;
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(bac.settings->booleen(cle.toStdString()), attendu);
        QVERIFY(fichier(bac).find("\"" + cle.toStdString() + "\": " + (attendu ? "true" : "false")) !=
                std::string::npos);
        QCOMPARE(console.texte(),
                 "⚙️ " + cle.toStdString() + " = " + (attendu ? "true" : "false") + "\n");
      }
    }
    // The record is changed without touching the page, then a second window is opened: it shows
    // the new value because a page reads the record when it is built.
    QVERIFY(bac.settings->modifier_config("reponse_progressive", true));
    auto w2 = bac.fenetre();
    QVERIFY(w2->page_param()->var_progressive()->isChecked());
  }

  void comprehension_precise_dans_la_section_du_service_ia_avec_sa_ligne() {
    ConfigUtilisateur conf;
    Bac bac;
    auto w = bac.fenetre();
    auto* p = w->page_param();
    const auto y = [&](QWidget* x) { return x->mapTo(p->colonne_param(), QPoint(0, 0)).y(); };
    QLabel *titre = nullptr, *libelle = nullptr, *ligne = nullptr, *suivant = nullptr;
    // The explanatory line is recognised by its first words alone, so its ending can be reworded
    // without breaking the search.
    for (QLabel* l : p->findChildren<QLabel*>()) {
      if (l->text() == QStringLiteral("🧠 SERVICE IA")) titre = l;
      if (l->text() == QStringLiteral("Compréhension précise")) libelle = l;
      if (l->text().startsWith(QStringLiteral("Les commandes ne se déclenchent que"))) ligne = l;
      if (l->text() == QStringLiteral("ℹ️ À PROPOS")) suivant = l;
    }
    QVERIFY(titre && libelle && ligne && suivant);
    auto* b = enfant<QCheckBox>(p, "comprehension_precise");
    // The switch and its line must lie between this section's title and the next one; the chain of
    // comparisons checks the order and the limits together.
    QVERIFY(y(titre) < y(b) && y(b) < y(ligne) && y(ligne) < y(suivant));
    QVERIFY(!b->isChecked());
    // Brings the page to the front first, because a wrapped label has its final size only once it
    // is laid out. coupe gives an empty text when nothing is cut off.
    w->ouvrir_service_ia();
    QVERIFY2(coupe(ligne).isEmpty(), qPrintable(coupe(ligne)));
    QTest::mouseClick(b, Qt::LeftButton);
    QVERIFY(bac.settings->lire(reglage<bool>("comprehension_precise")));
    QVERIFY(fichier(bac).find("\"comprehension_precise\": true") != std::string::npos);
  }

  void curseurs_en_centiemes_et_en_entiers() {
    ConfigUtilisateur conf;
    Bac bac;
    auto w = bac.fenetre();
    // position is what the slider is set to, and ecrit the exact text expected both in the file
    // and on the console.
    struct Cas {
      QSlider* curseur;
      const char* cle;
      int position;
      const char* ecrit;
    };
    auto* p = w->page_param();
    // Volume and creativity are stored as hundredths: 37 becomes 0.37, and the ends are written
    // 0.0 and 1.0, still as real numbers. Speed is stored as it stands, 173 for 173. A slider
    // signals only a real change, so each row must differ from the position its slider had before.
    const std::vector<Cas> cas = {
        {p->scale_vol(), "volume", 0, "0.0"},
        {p->scale_vol(), "volume", 37, "0.37"},
        {p->scale_vol(), "volume", 100, "1.0"},
        {p->scale_creat(), "ia_creativite", 0, "0.0"},
        {p->scale_creat(), "ia_creativite", 29, "0.29"},
        {p->scale_creat(), "ia_creativite", 100, "1.0"},
        {p->scale_vit(), "vitesse", 100, "100"},
        {p->scale_vit(), "vitesse", 173, "173"},
        {p->scale_vit(), "vitesse", 250, "250"},
    };
    for (const auto& c : cas) {
      ConsoleCapturee console;
      c.curseur->setValue(c.position);
      const std::string membre = std::string("\"") + c.cle + "\": " + c.ecrit;
      QVERIFY2(fichier(bac).find(membre) != std::string::npos, membre.c_str());
      QCOMPARE(console.texte(), std::string("⚙️ ") + c.cle + " = " + c.ecrit + "\n");
    }
    // Speed must remain an integer in the record too: a value stored as 250.0 would fail here.
    QVERIFY(bac.settings->valeur("vitesse").is_number_integer());
    // A drag step by step writes every step.
    ConsoleCapturee console;
    p->scale_vol()->setFocus();
    // The last volume row left the slider at 100, so three single steps give 0.99, 0.98 and 0.97.
    // The knob is not held down here, so each step is written at once, unlike in the mouse drag
    // tested below.
    for (int i = 0; i < 3; ++i) p->scale_vol()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(console.texte(),
             std::string("⚙️ volume = 0.99\n⚙️ volume = 0.98\n⚙️ volume = 0.97\n"));
  }

  // The wheel over a slider or the language box scrolls the page and changes
  // no setting, neither in the record nor in the file.
  void molette_fait_defiler_sans_rien_changer() {
    ConfigUtilisateur conf;
    Bac bac;
    auto w = bac.fenetre();
    // A small window makes the page taller than its viewport. Without anything to scroll, the test
    // could not tell a wheel passed on to the page from one that was lost.
    w->resize(1250, 780);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->changer_page(QStringLiteral("parametres"));
    QTest::qWait(10);
    auto* p = w->page_param();
    // Halfway, so that a notch in either direction would show; at 100 a wheel turned up could not
    // change the value and would hide a mistake. This also writes the file before its text is kept
    // for comparison.
    p->scale_vol()->setValue(50);
    const std::string avant = fichier(bac);
    QScrollBar* barre = p->canvas()->verticalScrollBar();
    QVERIFY(barre->maximum() > 0);
    const std::vector<std::pair<QWidget*, const char*>> controles = {{p->scale_vol(), "volume"},
                                                                     {p->scale_vit(), "vitesse"},
                                                                     {p->scale_creat(), "ia_creativite"},
                                                                     {p->langue_var(), "langue"}};
    ConsoleCapturee console;
    for (const auto& [controle, cle] : controles) {
      const Valeur reglage = bac.settings->valeur(cle);
      const auto* curseur = qobject_cast<QSlider*>(controle);
      // The language box is not a slider, so it gets -1 here and its position is not compared; its
      // text is checked after the loop.
      const int position = curseur != nullptr ? curseur->value() : -1;
      for (const int sens : {-1, 1, -1}) {
        // Starts from the end opposite to the turn, top for down and bottom for up, then scrolls
        // only as far as needed to show the control. The starting value is read after both moves.
        barre->setValue(sens < 0 ? 0 : barre->maximum());
        p->canvas()->ensureWidgetVisible(controle);
        const int defilement = barre->value();
        const QPoint centre = controle->rect().center();
        // One notch of the wheel is 120 units, and a negative value scrolls down. The event is
        // sent straight to the control, which must let it go on to the page.
        QWheelEvent molette(centre, controle->mapToGlobal(centre), QPoint(), QPoint(0, 120 * sens),
                            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(controle, &molette);
        // The page has moved, or it was already at the end the wheel pushes towards: for a
        // downward notch, the bar's maximum.
        QVERIFY2(barre->value() != defilement || barre->value() == (sens > 0 ? 0 : barre->maximum()), cle);
      }
      if (curseur != nullptr) QCOMPARE(curseur->value(), position);
      QCOMPARE(bac.settings->valeur(cle), reglage);
    }
    QCOMPARE(p->langue_var()->currentText(), QStringLiteral("Français"));
    QCOMPARE(fichier(bac), avant);
    // Nothing printed means that no setting was written, not even with its old value, which
    // comparing the file's text could not reveal.
    QCOMPARE(console.texte(), std::string());
  }

  // A drag of the knob from 0 to 100 keeps every step for the window but
  // writes the file only now and then, ending with the value shown; the
  // value label follows the knob.
  void glisser_de_0_a_100_finit_sur_1_dans_le_fichier() {
    ConfigUtilisateur conf;
    Bac bac;
    auto w = bac.fenetre();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->changer_page(QStringLiteral("parametres"));
    auto* p = w->page_param();
    // The plain slider type does not give the knob's rectangle; poignee() does, and the test needs
    // it to take hold of the knob.
    auto* curseur = static_cast<app::Glissiere*>(p->scale_vol());
    curseur->setValue(0);
    QTest::qWait(10);
    auto* valeur = enfant<QLabel>(curseur->parentWidget(), "valeur_curseur");
    // Both centres are brought into the parent's coordinates, then may differ by half the label's
    // width at most: for a label 40 pixels wide, up to 20. The label can thus be held back near an
    // end of the track and still count as following.
    const auto centre_sur_poignee = [&] {
      const int poignee = curseur->mapTo(curseur->parentWidget(), curseur->poignee().center()).x();
      const int etiquette = valeur->geometry().center().x();
      return std::abs(poignee - etiquette) <= valeur->width() / 2;
    };
    QVERIFY(centre_sur_poignee());
    QCOMPARE(valeur->text(), QStringLiteral("0"));
    ConsoleCapturee console;
    QElapsedTimer chrono;
    chrono.start();
    // The press must land on the knob. Elsewhere on the track it would not start a drag, and
    // isSliderDown would be false.
    QPoint pos = curseur->poignee().center();
    QTest::mousePress(curseur, Qt::LeftButton, Qt::NoModifier, pos);
    QVERIFY(curseur->isSliderDown());
    int pas = 0;
    // One pixel at a time, so that the slider passes through many values. The limit of 400 steps
    // turns a knob that does not move into a failed comparison instead of an endless loop.
    while (curseur->value() < 100 && pas < 400) {
      pos.rx() += 1;
      QTest::mouseMove(curseur, pos);
      // Lets the event loop run during the drag; otherwise the timer that spaces out the writes
      // could not fire before the release.
      QTest::qWait(1);
      ++pas;
    }
    QCOMPARE(curseur->value(), 100);
    QCOMPARE(valeur->text(), QStringLiteral("100"));
    QVERIFY(centre_sur_poignee());
    QTest::mouseRelease(curseur, Qt::LeftButton, Qt::NoModifier, pos);
    const qint64 duree = chrono.elapsed();
    // Read straight after the release, without waiting: the final value must be written at that
    // moment, not at the timer's next turn.
    QVERIFY(fichier(bac).find("\"volume\": 1.0") != std::string::npos);
    QCOMPARE(bac.settings->valeur("volume"), Valeur(1.0));
    const std::string lignes = console.texte();
    // Each write prints one line, so counting line ends counts writes. With a delay of 100 ms, a
    // drag of 450 ms would allow 2 + 4 = 6; with 200 steps the count must also stay under 50.
    const auto ecritures = std::count(lignes.begin(), lignes.end(), '\n');
    const std::string derniere = "⚙️ volume = 1.0\n";
    // The lengths are compared first because size() is unsigned: with a shorter text the
    // subtraction would wrap round to a huge position.
    QVERIFY2(lignes.size() >= derniere.size() &&
                 lignes.compare(lignes.size() - derniere.size(), derniere.size(), derniere) == 0,
             lignes.c_str());
    // At most one write per pause of the timer, never one per step.
    QVERIFY2(
        ecritures <= 2 + duree / DELAI_GLISSEMENT.count() && ecritures < pas / 4,
        qPrintable(QStringLiteral("%1 écritures pour %2 pas en %3 ms").arg(ecritures).arg(pas).arg(duree)));
  }

  void choix_de_langue_ecrit_le_code() {
    ConfigUtilisateur conf;
    Bac bac;
    auto w = bac.fenetre();
    QComboBox* combo = w->page_param()->langue_var();
    // In an editable box the End key would move the text cursor instead of choosing the last
    // entry.
    QVERIFY(!combo->isEditable());
    ConsoleCapturee console;
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentText(), QStringLiteral("English"));
    QCOMPARE(bac.settings->langue(), std::string("en"));
    // End jumps straight to the last entry, so the console must show two lines only, none for the
    // languages in between.
    QTest::keyClick(combo, Qt::Key_End);
    QCOMPARE(bac.settings->langue(), std::string("it"));
    QVERIFY(fichier(bac).find("\"langue\": \"it\"") != std::string::npos);
    QCOMPARE(console.texte(), std::string("⚙️ langue = en\n⚙️ langue = it\n"));
    // The dashboard's box shows the same choice.
    QCOMPARE(enfant<QComboBox>(w.get(), "quick_langue")->currentText(), QStringLiteral("Italiano"));
  }

  void test_de_la_voix_sur_un_fil_a_part() {
    ConfigUtilisateur conf;
    Bac bac;
    auto w = bac.fenetre();
    auto* bouton = enfant<QPushButton>(w.get(), "test_voix");
    QTest::mouseClick(bouton, Qt::LeftButton);
    // A second click straight after the first: both requests must be spoken, in order, with
    // neither dropped nor merged.
    QTest::mouseClick(bouton, Qt::LeftButton);
    const std::string texte = "Bonjour ! Hello! Hola! Hallo! Cześć! Ciao! Je suis Neria.";
    // The voice speaks on another thread, so the list of texts fills after the clicks have
    // returned.
    QTRY_COMPARE(bac.voix->textes(), (std::vector<std::string>{texte, texte}));
    QVERIFY(!fs::exists(bac.chemins.config_file()));
  }

  void demarrage_active_puis_desactive() {
    ConfigUtilisateur conf;
    Bac bac;
    auto w = bac.fenetre();
    QCheckBox* b = w->page_param()->var_demarrage();
    QVERIFY(!b->isChecked());
    {
      ConsoleCapturee console;
      QTest::mouseClick(b, Qt::LeftButton);
      QVERIFY(b->isChecked());
      // The autostart folder did not exist: the entry says that Neria made it.
      QCOMPARE(lire_fichier(conf.entree()).value_or(""),
               platform::contenu_demarrage(platform::executable_courant(), true));
      QCOMPARE(console.texte(), std::string("✅ Auto-démarrage activé!\n"));
    }
    // A new page sees the file; switching off removes it, and again only prints.
    auto w2 = bac.fenetre();
    QVERIFY(w2->page_param()->var_demarrage()->isChecked());
    for (int i = 0; i < 2; ++i) {
      ConsoleCapturee console;
      // Called directly, because a second click would switch start-up on again, while here "off"
      // is asked for twice. The second round finds nothing to remove and must still succeed with
      // the same message.
      w->page_param()->toggle_demarrage(false);
      QVERIFY(!fs::exists(conf.entree()));
      QVERIFY(!fs::exists(conf.entree().parent_path()));  // made by Neria, left empty: gone
      QCOMPARE(console.texte(), std::string("❌ Auto-démarrage désactivé!\n"));
    }
    // Success is told on the console only; the activity feed is kept for failures.
    QVERIFY(w->activites().empty());
    QVERIFY(!fs::exists(bac.chemins.config_file()));  // the switch is not a setting
  }

  void demarrage_en_echec_remet_la_case_et_le_dit() {
    ConfigUtilisateur conf;
    Bac bac;
    auto w = bac.fenetre();
    QCheckBox* b = w->page_param()->var_demarrage();
    QVERIFY(!b->isChecked());
    // The entry's name taken by a folder that holds something: it cannot be replaced.
    fs::create_directories(conf.entree() / "occupe");
    ConsoleCapturee console;
    QTest::mouseClick(b, Qt::LeftButton);
    // The click had ticked the box, so finding it unticked shows that the failure put it back, and
    // did so before the click returned.
    QVERIFY(!b->isChecked());
    QCOMPARE(console.texte(), std::string());
    QCOMPARE(w->activites().size(), std::size_t(1));
    const app::Activite& a = w->activites().back();
    QCOMPARE(a.emoji, QStringLiteral("⚠️"));
    QCOMPARE(a.titre, QString::fromUtf8(TITRE_ECHEC_DEMARRAGE));
    QCOMPARE(a.status, QStringLiteral("TERMINÉE"));
    // The text stops before the error number, which depends on the system and on the step that
    // failed. The path is looked for apart, so the user is told which entry is in the way.
    QVERIFY2(a.texte.startsWith(QStringLiteral("Impossible de modifier ce réglage : [Errno ")),
             qPrintable(a.texte));
    QVERIFY(a.texte.contains(s(conf.entree().string())));
    // Switching off fails the same way, and the box goes back to ticked.
    auto w2 = bac.fenetre();
    QCheckBox* b2 = w2->page_param()->var_demarrage();
    // The folder bearing the entry's name is enough for a new page to show the switch as on, which
    // gives the starting point for a failed switch-off.
    QVERIFY(b2->isChecked());
    QTest::mouseClick(b2, Qt::LeftButton);
    QVERIFY(b2->isChecked());
    // One activity and no more: putting the tick back must not set off a second attempt, which
    // would fail and be reported too.
    QCOMPARE(w2->activites().size(), std::size_t(1));
  }
};

QTEST_MAIN(SettingsPageTest)
#include "settings_page_test.moc"
