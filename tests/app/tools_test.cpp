// The tool pages: code search against a local GitHub peer, the notes file's
// exact bytes, the scan display, and what the pages open on the computer.
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "app/pages/recherche_page.h"
#include "core/text.h"
#include "fenetre.h"
#include "geometrie.h"
#include "peers/github_peer.h"
#include "services/code_search.h"

using namespace nerio;
using namespace nerio::test;
namespace fs = std::filesystem;

namespace {

// What the pages asked the computer to open.
struct Ouvertures {
  // Guards both lists, since the actions that fill them may be called from another thread than the
  // one the test runs on.
  std::mutex m;
  std::vector<std::string> adresses;
  std::vector<fs::path> dossiers;
};

// Returns the fixture's services with the two opening actions replaced by ones that only record
// their argument, so no browser or file manager starts. The actions hold the shared pointer by
// value, which keeps the record alive for as long as a copy of them exists.
ServicesNerio avec_ouvertures(Bac& bac, const std::shared_ptr<Ouvertures>& o, bool echec = false) {
  ServicesNerio s = bac.services();
  // Chosen once and copied into both actions, so within one window they either both succeed or
  // both fail. The call is recorded in either case; only the answer differs.
  const platform::Ouverture resultat =
      echec ? platform::Ouverture{false, "xdg-open a échoué (code de sortie 3)"}
            : platform::Ouverture{true, {}};
  s.ouvrir_url = [o, resultat](const std::string& u) {
    std::lock_guard lock(o->m);
    o->adresses.push_back(u);
    return resultat;
  };
  s.ouvrir_dossier = [o, resultat](const fs::path& d) {
    std::lock_guard lock(o->m);
    o->dossiers.push_back(d);
    return resultat;
  };
  return s;
}

void taper(QWidget* w, const QString& texte) {
  // Goes through code points and not UTF-16 units, so an emoji such as 🙂, which takes two units,
  // arrives as one key press with its whole text. The key code is unknown on purpose: the text of
  // the event is what the field inserts.
  for (const char32_t cp : texte.toUcs4()) {
    const QString c = QString::fromUcs4(&cp, 1);
    QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, c, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, c, Qt::NoModifier);
  }
}

QColor couleur_texte(QLabel* l) {
  return l->palette().color(QPalette::WindowText);
}

// The fill colour of a button, read from its picture just inside its border.
QColor fond_bouton(QPushButton* b) {
  // Reads the drawn picture and not the palette, so a colour set by a style sheet or a paint
  // method is seen as well. The point is 4 px from the left at half height, which needs the border
  // to be thinner than that and the text to start further in.
  const QImage img = b->grab().toImage();
  return img.pixelColor(4, img.height() / 2);
}

// Expected texts are written with plain \n and passed through here, so a byte-for-byte comparison
// uses the line ends that avec_fins_de_ligne gives.
std::string fins(std::string t) {
  return avec_fins_de_ligne(t);
}

std::string octets(const fs::path& p) {
  const auto t = lire_fichier(p);
  return t ? *t : std::string("<absent>");
}

// GITHUB_API_URL for the life of the object.
struct ApiGithub {
  // Create it after the peer, whose address it needs, and before the search starts. As objects are
  // destroyed in reverse order, the variable is then removed before the peer goes away.
  explicit ApiGithub(const std::string& base) { qputenv("GITHUB_API_URL", QByteArray::fromStdString(base)); }
  ~ApiGithub() { qunsetenv("GITHUB_API_URL"); }
};

int compter(const NerioPro& w, const QString& titre) {
  return static_cast<int>(std::count_if(w.activites().begin(), w.activites().end(),
                                        [&](const app::Activite& a) { return a.titre == titre; }));
}

// Lists what a save could leave behind: a name that contains "notes" but is not exactly notes.txt.
// A file called notes.txt.tmp would be reported, for instance. The folder must exist, as
// directory_iterator throws otherwise.
std::vector<fs::path> temporaires(const fs::path& dossier) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dossier)) {
    const std::string nom = e.path().filename().string();
    if (nom.find("notes") != std::string::npos && nom != "notes.txt") out.push_back(e.path());
  }
  return out;
}

}  // namespace

class ToolsTest : public QObject {
  Q_OBJECT
 private slots:
  void pages_textes_tailles_et_couleurs() {
    Bac bac;
    auto w = bac.fenetre();
    const app::Palette c;
    struct Ligne {
      QString texte;
      QColor couleur;
      int points;
      bool gras;
    };
    struct Page {
      const char* id;
      const char* nom;
      std::vector<Ligne> labels;
    };
    // The labels of a page are listed in the order findChildren returns them, as they are compared
    // by index. Empty texts are real labels that wait for a result or an error, and they are
    // counted like the rest.
    const std::vector<Page> attendu = {
        {"recherche",
         "page_recherche",
         {{"⌨ MES RECHERCHES DE CODE", c.gold, 18, true},
          {"Rechercher du code sur GitHub:", c.white, 11, false},
          {"", c.gray, 9, false}}},
        {"automatisation",
         "page_automatisation",
         {{"⚙️ AUTOMATISATION", c.gold, 18, true},
          {"✅ Actions uniquement sur demande", c.green, 11, false},
          {"✅ Sécurité disponible", c.green, 11, false},
          {"✅ Permissions activées", c.green, 11, false}}},
        {"videos",
         "page_videos",
         {{"🎥 VIDÉOS", c.gold, 18, true},
          {"🎬 Sefa → Vidéos et contenus", c.white, 11, false},
          {"📹 Outil vidéo connecté → Création IA", c.white, 11, false},
          {"🎥 Export → Formats sociaux", c.white, 11, false},
          {"", c.red, 10, false}}},  // says when the browser did not open
        {"notes", "page_notes", {{"📝 NOTES", c.gold, 18, true}, {"", c.red, 10, false}}},
        {"securite",
         "page_securite",
         {{"🔒 SÉCURITÉ", c.gold, 18, true}, {"🟢 Système sécurisé", c.green, 14, false}}},
    };
    for (const auto& p : attendu) {
      QWidget* page = w->pages().at(QString::fromUtf8(p.id));
      QCOMPARE(page->objectName(), QString::fromUtf8(p.nom));
      QCOMPARE(static_cast<app::Cadre*>(page)->fond(), c.bg);
      const auto labels = page->findChildren<QLabel*>();
      // Fails on a label too many as well as on one too few, and it comes before the loop so that
      // the index below stays inside the list.
      QCOMPARE(labels.size(), static_cast<qsizetype>(p.labels.size()));
      for (std::size_t i = 0; i < p.labels.size(); ++i) {
        QLabel* l = labels[static_cast<qsizetype>(i)];
        QCOMPARE(l->text(), p.labels[i].texte);
        // With automatic detection Qt could take a text that looks like markup for rich text.
        // Plain text shows it as it is, which matters for labels filled with search results.
        QCOMPARE(l->textFormat(), Qt::PlainText);
        QCOMPARE(couleur_texte(l), p.labels[i].couleur);
        QCOMPARE(l->font().pointSize(), p.labels[i].points);
        QCOMPARE(l->font().bold(), p.labels[i].gras);
        QCOMPARE(l->font().family(), QStringLiteral("Segoe UI"));
      }
    }
    struct Bouton {
      const char* nom;
      QString texte;
      QColor fond;
      QColor couleur;
      int points;
    };
    const std::vector<Bouton> boutons = {
        {"rech_button", "Rechercher mon code", c.blue, QColor("#ffffff"), 10},
        {"runway_button", "🌐 Ouvrir Runway ML", c.purple, c.white, 11},
        {"sauver_notes_button", "💾 Sauvegarder", c.green, QColor("#ffffff"), 10},
        {"ouvrir_dossier_button", "📂 Ouvrir dossier", c.blue, c.white, 10},
        {"scan_button", "🔍 Lancer un scan", c.red, c.white, 11},
    };
    for (const auto& b : boutons) {
      auto* bouton = enfant<QPushButton>(w.get(), b.nom);
      QCOMPARE(bouton->text(), b.texte);
      QCOMPARE(bouton->font().pointSize(), b.points);
      QVERIFY(bouton->font().bold());
      QCOMPARE(fond_bouton(bouton), b.fond);
      QCOMPARE(bouton->palette().color(QPalette::ButtonText), b.couleur);
    }
    auto* entry = enfant<QLineEdit>(w.get(), "rech_entry");
    QCOMPARE(entry->palette().color(QPalette::Base), c.bg);
    QCOMPARE(entry->palette().color(QPalette::Text), c.white);
    QCOMPARE(entry->font().pointSize(), 11);
    auto* notes = enfant<QPlainTextEdit>(w.get(), "notes_text");
    QCOMPARE(notes->palette().color(QPalette::Base), c.bg);
    QCOMPARE(notes->palette().color(QPalette::Text), c.white);
    QCOMPARE(notes->font().pointSize(), 11);
    // The fields the window keeps point at the pages' widgets.
    QCOMPARE(w->page_rech()->rech_entry(), entry);
    QCOMPARE(w->page_notes()->notes_text(), notes);
    QCOMPARE(w->page_sec()->sec_label(), enfant<QLabel>(w.get(), "sec_label"));
    QCOMPARE(w->page_rech()->rech_result(), enfant<QLabel>(w.get(), "rech_result"));
    // Each page shows alone and highlights its row.
    for (const auto& p : attendu) {
      // Showing a page must also hide the home page; both are checked because a window that only
      // added the new page would pass the first check alone.
      w->changer_page(QString::fromUtf8(p.id));
      QVERIFY(w->pages().at(QString::fromUtf8(p.id))->isVisible());
      QVERIFY(!w->pages().at(QStringLiteral("accueil"))->isVisible());
    }
  }

  void recherche_montre_le_rapport_coupe_a_500_caracteres() {
    std::vector<peers::Depot> catalogue;
    // Six long descriptions push the report for "json" over 500 characters, so it has to be cut,
    // while the single short entry "petit" stays under. The accents and the emoji make a cut
    // counted in bytes or UTF-16 units give a different text.
    for (int i = 0; i < 6; ++i) {
      catalogue.push_back({"json-" + std::to_string(i), "équipe",
                           "Bibliothèque JSON très rapide, écrite en C++ moderne — numéro " +
                               std::to_string(i) + " 🚀 avec des caractères accentués: éèêàçù",
                           "C++", 1000 - i});
    }
    catalogue.push_back({"petit", "moi", "Un outil minuscule", "Shell", 3});
    peers::GithubPeer peer(catalogue);
    ApiGithub api(peer.base());
    Bac bac;
    auto w = bac.fenetre();
    w->changer_page(QStringLiteral("recherche"));
    auto* entry = enfant<QLineEdit>(w.get(), "rech_entry");
    auto* result = enfant<QLabel>(w.get(), "rech_result");
    auto* bouton = enfant<QPushButton>(w.get(), "rech_button");

    struct Cas {
      QString tape;
      std::string terme;
      bool coupe;
    };
    const std::vector<Cas> cas = {
        {QStringLiteral("  json \t"), "json", true},
        {QStringLiteral("petit"), "petit", false},
        {QStringLiteral("introuvable"), "introuvable", false},
    };
    for (const auto& c : cas) {
      const std::size_t avant = peer.nombre_requetes();
      // The expected text comes from the search function itself, asked directly against the same
      // peer. That request and the one the click starts are the two added in the count below, so a
      // page that searched twice would be caught.
      const std::string complet = chercher_et_verifier(c.terme, OptionsGithub{peer.base()});
      // Checks the test data and not the page: if the format of the report changed so that a case
      // fell on the other side of 500, the rest of the loop would no longer test what it is meant
      // to.
      QCOMPARE(text::longueur(complet) > 500, c.coupe);
      entry->clear();
      // The first case is typed with blanks and a tab round the word, and the peer must still
      // receive q as "json" alone: the page trims the term before it searches.
      taper(entry, c.tape);
      QTest::mouseClick(bouton, Qt::LeftButton);
      const QString attendu = QString::fromStdString(text::couper(complet, 500));
      QTRY_COMPARE(result->text(), attendu);
      QCOMPARE(peer.nombre_requetes(), avant + 2);
      QCOMPARE(peer.requetes().back().parametre("q").value_or(""), c.terme);
      if (c.coupe) {
        // Counted in code points, as the cut is. QString::size() would count each 🚀 twice and give
        // more than 500.
        QCOMPARE(attendu.toUcs4().size(), qsizetype(500));
        QVERIFY(result->text().contains(QStringLiteral("**")));  // markers shown as they are
      } else {
        QCOMPARE(result->text(), QString::fromStdString(complet));
      }
    }
    QCOMPARE(result->text(), QString::fromStdString(std::string(TEXTE_AUCUN_RESULTAT)));
  }

  // The whole report is drawn: the label is as tall as its wrapped text, wraps
  // at the card's width up to 800 px, and its last line can be scrolled into
  // the page, at the smallest window and at full HD; a short text after a
  // long one gets the room it needs too.
  void rapport_entier_a_chaque_taille_data() {
    QTest::addColumn<QSize>("taille");
    QTest::newRow("minimum 1250x780") << QSize(1250, 780);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
  }
  void rapport_entier_a_chaque_taille() {
    QFETCH(QSize, taille);
    std::vector<peers::Depot> catalogue;
    for (int i = 0; i < 5; ++i) {
      catalogue.push_back({"outil-" + std::to_string(i), "auteur",
                           "Une description très longue qui raconte tout ce que fait ce dépôt, ses usages, "
                           "ses limites et ses dépendances, numéro " +
                               std::to_string(i),
                           "C++", 900 - i});
    }
    peers::GithubPeer peer(catalogue);
    // The delay holds the answer back for 300 ms, so the waiting message can be measured with its
    // own layout first. Without it the report could replace the message during the 20 ms pause in
    // the check.
    peer.ajouter(peers::ComportementGithub::recherche().apres(std::chrono::milliseconds(300)));
    ApiGithub api(peer.base());
    Bac bac;
    auto w = bac.fenetre();
    w->resize(taille);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->changer_page(QStringLiteral("recherche"));
    auto* result = enfant<QLabel>(w.get(), "rech_result");
    auto* defilement = w->page_rech()->findChild<QScrollArea*>();
    // Run after each change of text. It first lets the layout settle, then checks in turn that
    // nothing is cut off, that the label uses the width it may have, and that its end can be
    // brought into view.
    const auto verifier = [&](const char* quand) {
      QTest::qWait(20);
      const QString c = coupe(result);
      QVERIFY2(c.isEmpty(), qPrintable(QString::fromLatin1(quand) + ": " + c));
      QWidget* carte = enfant<QWidget>(w.get(), "rech_carte");
      // The label may take the card's width less 30, up to 800, with 1 px allowed for rounding. A
      // card of 600 px needs at least 569, and one of 1000 px at least 799.
      QVERIFY2(result->width() >= std::min(800, carte->width() - 30) - 1,
               qPrintable(QStringLiteral("%1: label de %2 px dans une carte de %3")
                              .arg(quand)
                              .arg(result->width())
                              .arg(carte->width())));
      // Scrolls to the bottom edge of the label before measuring, because a long report may go
      // past the view. A page without a scroll area skips this step and has to fit as it is.
      if (defilement != nullptr)
        defilement->ensureVisible(0, rect_dans(result, defilement->widget()).bottom(), 0, 0);
      const QRect r = rect_dans(result, w->page_rech());
      // QRect::bottom() and right() name the last pixel inside the rectangle, so they must be
      // strictly less than the page's height and width.
      QVERIFY2(r.bottom() < w->page_rech()->height() && r.right() < w->page_rech()->width(),
               qPrintable(QStringLiteral("%1: bas %2, page %3")
                              .arg(quand)
                              .arg(r.bottom())
                              .arg(w->page_rech()->height())));
    };
    enfant<QLineEdit>(w.get(), "rech_entry")->setText(QStringLiteral("outil"));
    w->lancer_recherche();
    QCOMPARE(result->text(), QStringLiteral("🔍 Recherche en cours..."));
    verifier("en cours");
    QTRY_VERIFY(result->text().startsWith(QStringLiteral("🔍 **5")));
    QVERIFY(result->text().size() > 400);
    verifier("rapport");
    // Sets the short text straight on the label, with no new search, to go from a long report to a
    // short one. A height kept from the report or worked out for another text would show up here.
    result->setText(QString::fromStdString(std::string(TEXTE_AUCUN_RESULTAT)));
    verifier("aucun résultat");
  }

  void recherche_en_cours_puis_rien_pour_un_terme_blanc_ou_la_touche_entree() {
    peers::GithubPeer peer({peers::Depot{"json", "nlohmann", "JSON for Modern C++", "C++", 40000}});
    // Keeps the first answer back for 400 ms, so the waiting message read right after the call
    // cannot already have been replaced by the report.
    peer.ajouter(peers::ComportementGithub::recherche().apres(std::chrono::milliseconds(400)));
    ApiGithub api(peer.base());
    Bac bac;
    auto w = bac.fenetre();
    auto* entry = enfant<QLineEdit>(w.get(), "rech_entry");
    auto* result = enfant<QLabel>(w.get(), "rech_result");
    QCOMPARE(result->text(), QString());
    QTest::keyClicks(entry, "json");
    w->lancer_recherche();
    QCOMPARE(result->text(), QStringLiteral("🔍 Recherche en cours..."));
    QTRY_VERIFY(result->text().startsWith(QStringLiteral("🔍 **1 repositories trouvés pour 'json' :**")));
    const QString rapport = result->text();
    const std::size_t requetes = peer.nombre_requetes();

    // Neither an empty term nor one of blanks and tabs may start a search. The report must stay,
    // without even a passing change to the waiting message, and the request count at the end
    // confirms that nothing was sent.
    for (const QString& blanc : {QString(), QStringLiteral("   "), QStringLiteral(" \t ")}) {
      entry->setText(blanc);
      w->lancer_recherche();
      QCOMPARE(result->text(), rapport);
    }
    entry->setText(QStringLiteral("json"));
    w->changer_page(QStringLiteral("recherche"));
    entry->setFocus();
    QTest::keyClick(entry, Qt::Key_Return);
    QTest::keyClick(entry, Qt::Key_Enter);
    // Leaves time for a search started by one of the two keys to reach the peer. Checked at once,
    // the count could be unchanged simply because the request had not arrived yet.
    QTest::qWait(200);
    QCOMPARE(result->text(), rapport);
    QCOMPARE(peer.nombre_requetes(), requetes);
  }

  void notes_chargees_depuis_les_octets_du_fichier() {
    struct Cas {
      const char* nom;
      // No value means that no file is written at all, while an empty string makes an empty file.
      // Both must give an empty area, but they take different paths when read.
      std::optional<std::string> fichier;
      QString zone;
    };
    // In the mixed case \r\n, a lone \r and a lone \n each become one line end, so four lines come
    // out with no blank one between them. In the last case each of the two bad bytes becomes its
    // own U+FFFD, and the letters round them survive.
    const std::vector<Cas> cas = {
        {"absent", std::nullopt, QString()},
        {"vide", std::string(), QString()},
        {"fins de ligne mêlées", std::string("a\r\nb\rc\nd\r\n"), QStringLiteral("a\nb\nc\nd\n")},
        {"accents et espace insécable", std::string("Café déjà vu\xc2\xa0!\r\n\r\n« fin »"),
         QStringLiteral("Café déjà vu\u00a0!\n\n« fin »")},
        {"octets indécodables", std::string("x\xff\xfey"), QStringLiteral("x\uFFFD\uFFFDy")},
    };
    for (const auto& c : cas) {
      Bac bac;
      if (c.fichier) std::ofstream(bac.chemins.notes_file(), std::ios::binary) << *c.fichier;
      auto w = bac.fenetre();
      QCOMPARE(w->page_notes()->texte(), c.zone);
      // Showing the page again reads the file again: unsaved edits are gone,
      // lines appended meanwhile appear.
      w->changer_page(QStringLiteral("notes"));
      taper(w->page_notes()->notes_text(), QStringLiteral("brouillon"));
      QVERIFY(w->page_notes()->texte().contains(QStringLiteral("brouillon")));
      // Written to the file while the draft is still only in the area, as another part of the
      // program might do. The page has to be left and shown again before the line appears.
      ajouter_au_fichier(bac.chemins.notes_file(), fins("[12:00] ajoutée\n"));
      w->changer_page(QStringLiteral("accueil"));
      w->changer_page(QStringLiteral("notes"));
      // The new line follows the old content directly, with no line end put in between. The last
      // case therefore reads x, two replacement characters, y and then [12:00] on the same line,
      // and the absent file now holds the added line alone.
      QCOMPARE(w->page_notes()->texte(), c.zone + QStringLiteral("[12:00] ajoutée\n"));
    }
  }

  void notes_sauvees_octet_pour_octet() {
    Bac bac;
    auto w = bac.fenetre();
    w->changer_page(QStringLiteral("notes"));
    auto* zone = enfant<QPlainTextEdit>(w.get(), "notes_text");
    zone->setFocus();
    taper(zone, QStringLiteral("Café déjà vu"));
    QTest::keyClick(zone, Qt::Key_Return);
    taper(zone, QStringLiteral("« guillemets »\u00a0là"));
    QTest::keyClick(zone, Qt::Key_Return, Qt::ShiftModifier);  // a soft line break is a line break too
    taper(zone, QStringLiteral("🙂 fin"));
    QTest::keyClick(zone, Qt::Key_Return);
    // Two Return keys give two line ends after the last word, and saving adds one more, hence the
    // three at the end of the expected bytes.
    QTest::keyClick(zone, Qt::Key_Return);
    QTest::mouseClick(enfant<QPushButton>(w.get(), "sauver_notes_button"), Qt::LeftButton);
    QCOMPARE(octets(bac.chemins.notes_file()),
             fins("Caf\xc3\xa9 d\xc3\xa9j\xc3\xa0 vu\n\xc2\xab guillemets \xc2\xbb\xc2\xa0l\xc3\xa0\n"
                  "\xf0\x9f\x99\x82 fin\n\n\n"));
    QCOMPARE(w->activites().size(), std::size_t(1));
    QCOMPARE(w->activites().back().emoji, QStringLiteral("📝"));
    QCOMPARE(w->activites().back().titre, QStringLiteral("Notes"));
    QCOMPARE(w->activites().back().texte, QStringLiteral("Sauvegardées!"));
    QCOMPARE(w->activites().back().status, QStringLiteral("TERMINÉE"));
    // A successful save must leave nothing in the data folder beside notes.txt itself, so a
    // temporary file used for the write has to be gone by now.
    QVERIFY(temporaires(bac.chemins.data_dir).empty());

    // Saving what was loaded adds one line end each time.
    w->changer_page(QStringLiteral("notes"));
    // The area was loaded with three line ends at its end and is saved unchanged, so the file now
    // ends with four. Reading does not take away the one that saving adds.
    w->sauver_notes();
    QCOMPARE(octets(bac.chemins.notes_file()),
             fins("Caf\xc3\xa9 d\xc3\xa9j\xc3\xa0 vu\n\xc2\xab guillemets \xc2\xbb\xc2\xa0l\xc3\xa0\n"
                  "\xf0\x9f\x99\x82 fin\n\n\n\n"));
    w->changer_page(QStringLiteral("notes"));
    QCOMPARE(w->page_notes()->texte(),
             QStringLiteral("Café déjà vu\n« guillemets »\u00a0là\n🙂 fin\n\n\n\n"));

    // An empty area leaves one line end; a missing data folder is created.
    zone->clear();
    // Removes the folder along with the notes in it, so the save has to make the folder before it
    // can write. The single line end expected next is the added one, after an empty text.
    fs::remove_all(bac.chemins.data_dir);
    w->sauver_notes();
    QCOMPARE(octets(bac.chemins.notes_file()), fins("\n"));
    // Three saves were made in this test, and each must have added its own entry to the feed;
    // loading the page in between adds none.
    QCOMPARE(compter(*w, QStringLiteral("Notes")), 3);
  }

  void notes_impossibles_a_lire_ou_a_ecrire() {
    {
      // notes.txt is a folder: the window builds, the area is empty, and a
      // save reports its failure instead of a success.
      Bac bac;
      // The folder inside keeps notes.txt from being empty, so it can neither be read as a file
      // nor be replaced by one when the save tries to put the new text in place.
      fs::create_directories(bac.chemins.notes_file() / "dedans");
      // Must exist before the window is built, since the notes are read during the building and
      // the message would otherwise be missed.
      ConsoleCapturee console;
      auto w = bac.fenetre();
      QCOMPARE(w->page_notes()->texte(), QString());
      QVERIFY(QString::fromStdString(console.texte()).contains(QStringLiteral("Notes illisibles")));
      w->page_notes()->notes_text()->setPlainText(QStringLiteral("nouveau"));
      w->sauver_notes();
      QCOMPARE(w->activites().size(), std::size_t(1));
      QCOMPARE(w->activites().back().titre, QStringLiteral("Notes"));
      QVERIFY(w->activites().back().texte != QStringLiteral("Sauvegardées!"));
      QCOMPARE(w->activites().back().status, QStringLiteral("ERREUR"));
      QVERIFY(fs::is_directory(bac.chemins.notes_file() / "dedans"));
      QVERIFY(temporaires(bac.chemins.data_dir).empty());
      // The failed save leaves the typed text in the area, so the user can still copy it or try
      // again.
      QCOMPARE(w->page_notes()->notes_text()->toPlainText(), QStringLiteral("nouveau"));
    }
#ifndef _WIN32
    {
      // A disk that fills up during the write: the stored notes stay whole.
      Bac bac;
      const std::string ancien = fins(std::string(300, 'a') + "\nfin des notes\n");
      std::ofstream(bac.chemins.notes_file(), std::ios::binary) << ancien;
      auto w = bac.fenetre();
      w->page_notes()->notes_text()->setPlainText(QString(5000, QLatin1Char('b')));
      // By default this signal ends the process when a write goes past the size limit. Once it is
      // ignored, the write returns an error instead, and the save can be seen to handle it.
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit avant{};
      QCOMPARE(getrlimit(RLIMIT_FSIZE, &avant), 0);
      // Only the soft limit is lowered; the hard one stays, so the process may raise the soft
      // limit again without special rights. The low limit covers the save alone, since it applies
      // to any file this process writes.
      rlimit petit = avant;
      petit.rlim_cur = 100;
      QCOMPARE(setrlimit(RLIMIT_FSIZE, &petit), 0);
      // The new text needs 5000 bytes and more but only 100 can be written, so the failure comes
      // partway through. A save that wrote straight into notes.txt would already have destroyed
      // the old text by then.
      w->sauver_notes();
      QCOMPARE(setrlimit(RLIMIT_FSIZE, &avant), 0);
      QCOMPARE(octets(bac.chemins.notes_file()), ancien);
      QCOMPARE(w->activites().back().status, QStringLiteral("ERREUR"));
      QVERIFY(temporaires(bac.chemins.data_dir).empty());
      // Once there is room again the same text saves.
      w->sauver_notes();
      // The area still holds its 5000 letters after the failure, so the second save needs no new
      // input. The file is exactly those letters and the one line end that saving adds.
      QCOMPARE(octets(bac.chemins.notes_file()), std::string(5000, 'b') + fins("\n"));
      QCOMPARE(w->activites().back().texte, QStringLiteral("Sauvegardées!"));
    }
#endif
  }

  void scan_deux_clics_deux_entrees() {
    Bac bac;
    auto w = bac.fenetre();
    const app::Palette c;
    w->changer_page(QStringLiteral("securite"));
    auto* label = enfant<QLabel>(w.get(), "sec_label");
    auto* bouton = enfant<QPushButton>(w.get(), "scan_button");
    auto* page = enfant<app::PageSecurite>(w.get(), "page_securite");
    // The normal length is checked before it is shortened, so the quicker run below does not hide
    // a change to the real one.
    QCOMPARE(page->duree_scan(), std::chrono::milliseconds(2000));
    // The same sequence on a shorter scan: the second click comes a third of
    // a scan after the first.
    const std::chrono::milliseconds duree(300);
    const int ecart = 100;
    page->set_duree_scan(duree);
    QElapsedTimer chrono;
    chrono.start();
    QTest::mouseClick(bouton, Qt::LeftButton);
    QCOMPARE(label->text(), QStringLiteral("🔍 Scan en cours..."));
    QCOMPARE(couleur_texte(label), c.yellow);
    QTest::qWait(ecart);
    QTest::mouseClick(bouton, Qt::LeftButton);  // the button stays enabled
    QCOMPARE(label->text(), QStringLiteral("🔍 Scan en cours..."));
    // Both scans are still running at this point, so no entry may have been added: the feed
    // reports a scan when it ends and not when it starts.
    QVERIFY(w->activites().empty());

    QTRY_COMPARE_WITH_TIMEOUT(label->text(), QStringLiteral("🟢 Système sécurisé! Aucune menace."),
                              6000);
    // The clock starts before the first click, so a slow machine can only make the elapsed time
    // longer and these lower limits still hold.
    QVERIFY(chrono.elapsed() >= duree.count());
    QCOMPARE(couleur_texte(label), c.green);
    QTRY_COMPARE_WITH_TIMEOUT(w->activites().size(), std::size_t(2), 6000);
    // Each click runs its own full scan: the second starts at 100 ms or later and lasts 300, so
    // its entry cannot come before 400 ms. If both entries were added when the first scan ended,
    // this check could catch it.
    QVERIFY(chrono.elapsed() >= duree.count() + ecart);
    for (const auto& a : w->activites()) {
      QCOMPARE(a.emoji, QStringLiteral("🔒"));
      QCOMPARE(a.titre, QStringLiteral("Sécurité"));
      QCOMPARE(a.texte, QStringLiteral("Scan terminé - Tout est OK!"));
      QCOMPARE(a.status, QStringLiteral("TERMINÉE"));
    }
    QCOMPARE(label->text(), QStringLiteral("🟢 Système sécurisé! Aucune menace."));
    QCOMPARE(couleur_texte(label), c.green);
  }

  void ouvertures_enregistrees() {
    Bac bac;
    auto o = std::make_shared<Ouvertures>();
    auto w = bac.fenetre(avec_ouvertures(bac, o));
    w->changer_page(QStringLiteral("videos"));
    QTest::mouseClick(enfant<QPushButton>(w.get(), "runway_button"), Qt::LeftButton);
    w->changer_page(QStringLiteral("notes"));
    QTest::mouseClick(enfant<QPushButton>(w.get(), "ouvrir_dossier_button"), Qt::LeftButton);
    // Takes the lock for each look because the actions can still be adding to the lists while the
    // test waits. The sum reaches 2 only once both buttons have had their effect, in whichever
    // order.
    const auto vu = [&] {
      std::lock_guard lock(o->m);
      return o->adresses.size() + o->dossiers.size();
    };
    QTRY_COMPARE(vu(), std::size_t(2));
    QCOMPARE(o->adresses, std::vector<std::string>{"https://runwayml.com/"});
    QCOMPARE(o->dossiers, std::vector<fs::path>{bac.chemins.data_dir});
    // Gives the window time to handle what follows an opening, such as a late message, before the
    // checks that nothing changed.
    QTest::qWait(20);
    QVERIFY(w->activites().empty());  // opening changes nothing in the window
    QCOMPARE(w->page_courante(), QStringLiteral("notes"));
    QCOMPARE(w->page_vid()->statut()->text(), QString());
    QCOMPARE(w->page_notes()->statut()->text(), QString());

    // Without the actions wired, the buttons do nothing and nothing breaks.
    auto sans = bac.fenetre();
    QTest::mouseClick(enfant<QPushButton>(sans.get(), "runway_button"), Qt::LeftButton);
    QTest::mouseClick(enfant<QPushButton>(sans.get(), "ouvrir_dossier_button"), Qt::LeftButton);
    QVERIFY(sans->activites().empty());
  }

  // An opener that fails is said on the page, in our words, and its reason on
  // the console; nothing claims success.
  void ouverture_qui_echoue_le_dit() {
    Bac bac;
    auto o = std::make_shared<Ouvertures>();
    auto w = bac.fenetre(avec_ouvertures(bac, o, true));
    ConsoleCapturee console;
    QTest::mouseClick(enfant<QPushButton>(w.get(), "runway_button"), Qt::LeftButton);
    // Waits for the first failure to be shown before the second button is clicked. The console
    // text is compared as a whole at the end, so the two lines have to come in a fixed order.
    QTRY_COMPARE(w->page_vid()->statut()->text(), app::ECHEC_RUNWAY);
    QTest::mouseClick(enfant<QPushButton>(w.get(), "ouvrir_dossier_button"), Qt::LeftButton);
    QTRY_COMPARE(w->page_notes()->statut()->text(), app::ECHEC_DOSSIER);
    QCOMPARE(couleur_texte(w->page_vid()->statut()), app::Palette().red);
    QCOMPARE(console.texte(),
             std::string("❌ Navigateur: xdg-open a échoué (code de sortie 3)\n"
                         "❌ Gestionnaire de fichiers: xdg-open a échoué (code de sortie 3)\n"));
    QVERIFY(w->activites().empty());
  }
};

QTEST_MAIN(ToolsTest)
#include "tools_test.moc"
