// Registering a restaurant from its window: the sign-in it needs, the windows
// it opens, the photo's file name and copy, and every way it can be refused.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <chrono>

#include "app/pages/menu_photo.h"
#include "core/text.h"
#include "restaurants_banc.h"

using namespace nerio;
using namespace nerio::test;

namespace {

// The last feed entry as "emoji|titre|texte|status".
QString derniere_activite(const NerioPro& w) {
  // The feed has to be checked before back() is called, because back() on an empty container is
  // undefined. An empty feed gives an empty string, which cannot equal an expected entry since
  // those carry the "|" separators.
  if (w.activites().empty()) return {};
  const app::Activite& a = w.activites().back();
  return a.emoji + "|" + a.titre + "|" + a.texte + "|" + a.status;
}

// Gives the path as the UTF-8 text that a record keeps in menu_image, so the two can be compared
// as strings.
std::string chemin_menu(const BancResto& b, const std::string& nom) {
  return utf8(b.menus() / nom);
}

std::optional<Restaurant> par_nom(const RestaurantStore& store, const std::string& nom) {
  return store.get_restaurant_par_nom(nom);
}

}  // namespace

// Each test builds its own BancResto, so the scratch folder, store and window start fresh and no
// test depends on another's order. Qt Test runs the private slots one by one. A slot ending in
// _data fills a table, and the slot of the same name then runs once per row, reading its columns
// with QFETCH.
class RestaurantsInscriptionTest : public QObject {
  Q_OBJECT
 private slots:
  void sans_connexion_le_bouton_demande_de_se_connecter() {
    // With false the bench writes no google_token.json in the private folder, which is how these
    // tests stand for a user who is not signed in.
    BancResto b(false);
    NerioPro& w = b.fenetre();
    // ouvrir() compares the windows present before and after the click and returns null when none
    // was added.
    QVERIFY(b.ouvrir() == nullptr);
    QVERIFY(b.inscriptions().isEmpty());
    QCOMPARE(derniere_activite(w),
             QStringLiteral(
                 "🔒|Connexion requise|Connecte le compte qui représente légalement le commerce.|TERMINÉE"));
    QVERIFY(w.login_popup() != nullptr);
    QVERIFY(w.login_popup()->isVisible());
    // Clicked again while the dialog is open: one more entry, still one dialog.
    QWidget* dialogue = w.login_popup();
    // The page's button is clicked directly because ouvrir() looks for a registration window,
    // whereas this step is about the sign-in dialog. The same address afterwards shows that the
    // dialog was reused.
    QTest::mouseClick(b.page().inscrire_button(), Qt::LeftButton);
    QCOMPARE(w.activites().size(), 2u);
    QCOMPARE(w.login_popup(), dialogue);
    QVERIFY(b.inscriptions().isEmpty());
  }

  // Opens two windows before touching either, so a window shared between clicks or a modal one
  // would show up here.
  void connecte_chaque_clic_ouvre_une_fenetre_de_plus_non_modale() {
    BancResto b;
    NerioPro& w = b.fenetre();
    app::FenetreInscription* f1 = b.ouvrir();
    app::FenetreInscription* f2 = b.ouvrir();
    QVERIFY(f1 != nullptr && f2 != nullptr && f1 != f2);
    for (auto* f : {f1, f2}) {
      // The size and position are read once the window system has shown the window.
      QVERIFY(QTest::qWaitForWindowExposed(f));
      QVERIFY(f->isWindow());
      QCOMPARE(f->windowTitle(), QStringLiteral("Inscrire un restaurant"));
      QCOMPARE(f->size(), QSize(520, 430));
      // Owned by the main window, so kept above it, yet not blocking it.
      QCOMPARE(f->parentWidget(), static_cast<QWidget*>(&w));
      // A modal window would block clicks on the main window, and the second ouvrir() above relies
      // on such a click.
      QCOMPARE(f->windowModality(), Qt::NonModal);
      QCOMPARE(f->nom_entry()->text(), QString());
      QCOMPARE(f->categorie_combo()->currentText(), QStringLiteral("Fast-food"));
      QCOMPARE(f->categorie_combo()->count(), 8);
      QVERIFY(!f->categorie_combo()->isEditable());
      QCOMPARE(f->texte_photo(), QStringLiteral("Aucune photo sélectionnée"));
    }
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // Opening a window leaves no entry in the feed; in the other tests entries come from a refused
    // click or from saving.
    QCOMPARE(w.activites().size(), 0u);
    // Each window keeps its own inputs.
    saisir(f1, QStringLiteral("Premier"), QStringLiteral("Pizza"));
    QCOMPARE(f2->nom_entry()->text(), QString());
    QCOMPARE(f2->categorie_combo()->currentText(), QStringLiteral("Fast-food"));
    // Nothing of the window is cut off at its size.
    for (QWidget* x : std::initializer_list<QWidget*>{f1->nom_entry(), f1->categorie_combo(),
                                                      f1->choisir_button(), f1->creer_button()}) {
      // mapTo() gives the control's corner in the window's own coordinates, so that contains()
      // compares two rectangles of the same system. The height check that follows catches a
      // control that lies inside the window but was squeezed below what its text needs.
      const QRect r(x->mapTo(f1, QPoint(0, 0)), x->size());
      QVERIFY2(f1->rect().contains(r), qPrintable(x->objectName()));
      QVERIFY(r.height() >= x->sizeHint().height());
    }
  }

  void un_long_nom_de_photo_garde_la_taille_de_la_fenetre() {
    // A file name of 200 characters wraps on a few lines under the button; the
    // window keeps its size and every control stays inside it.
    BancResto b;
    // The name has 204 characters with its extension, under the 255 that common file systems
    // allow. It holds no space, so it can wrap only inside the word.
    const fs::path source = photo(b.bac.dir / (std::string(200, 'x') + ".png"), QSize(20, 10));
    app::FenetreInscription* f = b.ouvrir();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    choisir(f, source);
    // A changed label text asks for a new layout through the event queue. The sizes below would be
    // the old ones if those events had not run.
    QApplication::processEvents();
    QCOMPARE(f->size(), QSize(520, 430));
    // A minimum height above 430 would force the window to grow, whatever size it was given at
    // first.
    QVERIFY(f->minimumHeight() <= 430);
    auto* photo_label = f->findChild<QWidget*>(QStringLiteral("inscription_photo"));
    QVERIFY(photo_label != nullptr);
    for (QWidget* x : std::initializer_list<QWidget*>{photo_label, f->choisir_button(), f->creer_button()}) {
      const QRect r(x->mapTo(f, QPoint(0, 0)), x->size());
      QVERIFY2(f->rect().contains(r), qPrintable(x->objectName()));
      // heightForWidth() gives the height the wrapped text needs at the label's actual width. A
      // widget whose height does not depend on its width answers -1 by default, so the check then
      // passes without asking anything of it.
      QVERIFY2(r.height() >= x->heightForWidth(r.width()), qPrintable(x->objectName()));
    }
  }

  // Each row gives the name typed, the file chosen and the file name expected in the menus folder.
  // The base comes from the restaurant's name and the extension from the chosen file, in lower
  // case.
  void nom_du_fichier_de_la_photo_data() {
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("choisi");
    QTest::addColumn<QString>("stocke");
    QTest::newRow(".JPG devient .jpg") << "Pizza Palace"
                                       << "Menu Été.JPG"
                                       << "pizza-palace.jpg";
    // Nothing in this name can be kept, so the base falls back to "menu".
    QTest::newRow("symboles seuls") << "&&& !!!"
                                    << "carte.png"
                                    << "menu.png";
    // The accented letter becomes a hyphen, and the run " & " becomes a single one: "Chez Léa &
    // Fils" gives "chez-l-a-fils".
    QTest::newRow("lettres accentuées") << "Chez Léa & Fils"
                                        << "x.jpeg"
                                        << "chez-l-a-fils.jpeg";
    // Writing this source needs Qt's WebP image plugin. Without it photo() ends the whole run
    // through qFatal.
    QTest::newRow("blancs autour, tel que saisi") << "  Le  Nord 2 "
                                                  << "a.WebP"
                                                  << "le-nord-2.webp";
    // photo() writes PNG data when the name has no extension, and the copy gets no extension
    // either: the name is not completed from the content.
    QTest::newRow("sans extension") << "Sans Extension"
                                    << "photo"
                                    << "sans-extension";
    // The base is cut to 100 characters before the extension is added, so the stored name has 104.
    QTest::newRow("nom trop long pour un fichier")
        << QString(300, QLatin1Char('x')) << "m.png" << QString(100, QLatin1Char('x')) + ".png";
  }
  void nom_du_fichier_de_la_photo() {
    QFETCH(QString, nom);
    QFETCH(QString, choisi);
    QFETCH(QString, stocke);
    BancResto b;
    const fs::path source = photo(b.bac.dir / choisi.toStdString(), QSize(200, 100));
    // A known modification and access time, to see that the copy keeps them.
    const auto date = fs::file_time_type::clock::now() - std::chrono::hours(240);
    fs::last_write_time(source, date);
    app::FenetreInscription* f = b.ouvrir();
    saisir(f, nom, QStringLiteral("Pizza"));
    choisir(f, source);
    QCOMPARE(f->texte_photo(), choisi);
    QCOMPARE(f->chemin_photo(), source);
    f->enregistrer();
    // A name is stored without the blanks around it, so the lookup has to strip the typed text the
    // same way or the padded row would find nothing.
    const auto r = par_nom(*b.store, text::sans_blancs(nom.toStdString()));
    QVERIFY(r.has_value());
    QCOMPARE(s(r->menu_image), s(chemin_menu(b, stocke.toStdString())));
    // Comparing the whole listing, rather than looking for one name, also shows that no temporary
    // copy stays behind in the folder.
    QCOMPARE(fichiers(b.menus()), std::vector<std::string>{stocke.toStdString()});
    // Equal bytes mean that the photo is copied as it is, not decoded and saved again.
    QCOMPARE(contenu(r->menu_image), contenu(source));
    QVERIFY(fs::last_write_time(chemin_utf8(r->menu_image)) == date);
    QCOMPARE(contenu(source).size() > 0, true);  // the source is left where it was
  }

  // Tests the naming rule alone, without a window. Letters and digits are kept in lower case, each
  // run of other characters becomes one hyphen, and hyphens at the ends are dropped:
  // "--Déjà--vu--" gives "d-j-vu".
  void base_du_nom_data() {
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("base");
    QTest::newRow("vide") << ""
                          << "menu";
    QTest::newRow("tirets aux bouts") << "--Déjà--vu--"
                                      << "d-j-vu";
    QTest::newRow("chiffres") << "Resto 2000"
                              << "resto-2000";
    // U+212A is not ASCII but its lower case is the plain letter k. Lowering therefore has to come
    // before the filter; in the other order the name would give "ebab".
    QTest::newRow("signe Kelvin en minuscule") << "\u212Aebab"
                                               << "kebab";
    QTest::newRow("emoji") << "🍕 Pizza 🍕"
                           << "pizza";
    // Dots and slashes are replaced like other symbols, so the result is a single file name and
    // cannot lead out of the menus folder.
    QTest::newRow("séparateurs de chemin") << "../../etc/passwd"
                                           << "etc-passwd";
    QTest::newRow("nom très long coupé") << QString(300, QLatin1Char('a')) << QString(100, QLatin1Char('a'));
    // The 99 letters followed by "-c" make 101 characters. The cut at 100 leaves a hyphen at the
    // end, which must be dropped after the cut, so 99 remain.
    QTest::newRow("coupé sans tiret final")
        << QString(99, QLatin1Char('b')) + " c" << QString(99, QLatin1Char('b'));
    // Windows reserves names such as AUX and LPT1 even when an extension follows, so "aux.jpg"
    // could not be created there. The "-menu" suffix avoids that.
    QTest::newRow("nom de périphérique") << "Aux !"
                                         << "aux-menu";
    QTest::newRow("périphérique numéroté") << "LPT1"
                                           << "lpt1-menu";
    // The reserved word counts only when it is the whole base. Here it is just the beginning, and
    // no suffix is added.
    QTest::newRow("pas un périphérique") << "Aux Délices"
                                         << "aux-d-lices";
  }
  void base_du_nom() {
    QFETCH(QString, nom);
    QFETCH(QString, base);
    QCOMPARE(s(app::base_menu(nom.toStdString())), base);
  }

  // The store takes these three names as different restaurants although they share the base
  // "chez-nous". The second and third photos therefore need a number, which starts at 2.
  void deux_noms_de_meme_base_gardent_deux_photos() {
    BancResto b;
    const fs::path rouge = photo(b.bac.dir / "rouge.jpg", QSize(300, 200), QColor(220, 0, 0));
    const fs::path vert = photo(b.bac.dir / "vert.JPG", QSize(300, 200), QColor(0, 220, 0));
    const fs::path bleu = photo(b.bac.dir / "bleu.jpg", QSize(300, 200), QColor(0, 0, 220));
    const std::vector<std::pair<QString, fs::path>> inscriptions{{QStringLiteral("Chez Nous"), rouge},
                                                                 {QStringLiteral("chez-nous!"), vert},
                                                                 {QStringLiteral("CHEZ NOUS ?"), bleu}};
    for (const auto& [nom, source] : inscriptions) {
      app::FenetreInscription* f = b.ouvrir();
      saisir(f, nom, QStringLiteral("Kebab"));
      choisir(f, source);
      // A successful save closes and discards the window, so f must not be used after this call.
      f->enregistrer();
    }
    // fichiers() sorts by character code and "-" comes before ".", which puts the numbered files
    // ahead of "chez-nous.jpg".
    QCOMPARE(fichiers(b.menus()),
             (std::vector<std::string>{"chez-nous-2.jpg", "chez-nous-3.jpg", "chez-nous.jpg"}));
    QCOMPARE(par_nom(*b.store, "Chez Nous")->menu_image, chemin_menu(b, "chez-nous.jpg"));
    QCOMPARE(par_nom(*b.store, "chez-nous!")->menu_image, chemin_menu(b, "chez-nous-2.jpg"));
    QCOMPARE(par_nom(*b.store, "CHEZ NOUS ?")->menu_image, chemin_menu(b, "chez-nous-3.jpg"));
    QCOMPARE(contenu(b.menus() / "chez-nous.jpg"), contenu(rouge));
    QCOMPARE(contenu(b.menus() / "chez-nous-2.jpg"), contenu(vert));
    QCOMPARE(contenu(b.menus() / "chez-nous-3.jpg"), contenu(bleu));
    // Three cards, each with its own photo's colour.
    const auto& photos = b.page().menu_photos();
    QCOMPARE(photos.size(), 3u);
    // Names the colour at the centre of a thumbnail. The thresholds leave room for JPEG losses and
    // for the darker bands drawn by photo(): 220 divided by 1.5 is about 147, still above 100.
    const auto dominante = [](const QImage& i) {
      const QColor c = i.pixelColor(i.width() / 2, i.height() / 2);
      return c.red() > 100 && c.green() < 50 && c.blue() < 50   ? 'r'
             : c.green() > 100 && c.red() < 50 && c.blue() < 50 ? 'v'
             : c.blue() > 100 && c.red() < 50 && c.green() < 50 ? 'b'
                                                                : '?';
    };
    // Starting from an empty QString makes each + append a character; adding the chars to each
    // other first would sum their codes. The thumbnails follow the order of registration.
    QCOMPARE(QString() + dominante(photos[0]) + dominante(photos[1]) + dominante(photos[2]),
             QStringLiteral("rvb"));
  }

  void un_fichier_laisse_par_un_ancien_enregistrement_est_garde() {
    // A photo no stored restaurant uses (left by a run whose save failed, or
    // another process's under way) is never overwritten.
    BancResto b;
    fs::create_directories(b.menus());
    // The file exists on disk but no record names it, so a free name has to be sought in the
    // folder itself and not just among the stored restaurants.
    std::ofstream(b.menus() / "orphelin.png") << "ancien";
    const fs::path source = photo(b.bac.dir / "neuf.png", QSize(50, 50));
    app::FenetreInscription* f = b.ouvrir();
    saisir(f, QStringLiteral("Orphelin"), QStringLiteral("Café"));
    choisir(f, source);
    f->enregistrer();
    QCOMPARE(fichiers(b.menus()), (std::vector<std::string>{"orphelin-2.png", "orphelin.png"}));
    QCOMPARE(contenu(b.menus() / "orphelin.png"), std::string("ancien"));
    QCOMPARE(contenu(b.menus() / "orphelin-2.png"), contenu(source));
  }

  void inscription_refusee_garde_la_fenetre_et_ne_copie_rien_data() {
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("message");
    // The blanks around the name are ignored when duplicates are sought, so this row meets the
    // "Pizza Palace" registered at the start of the test.
    QTest::newRow("déjà inscrit") << "  Pizza Palace "
                                  << "Ce restaurant existe déjà";
    // Only blanks and a tab: the name is empty once stripped, and is refused even though the
    // category is valid.
    QTest::newRow("nom vide") << " \t "
                              << "Nom ou catégorie invalide";
  }
  void inscription_refusee_garde_la_fenetre_et_ne_copie_rien() {
    QFETCH(QString, nom);
    QFETCH(QString, message);
    BancResto b;
    const fs::path premiere = photo(b.bac.dir / "premiere.jpg", QSize(300, 200), QColor(10, 200, 10));
    app::FenetreInscription* f = b.ouvrir();
    saisir(f, QStringLiteral("Pizza Palace"), QStringLiteral("Pizza"));
    choisir(f, premiere);
    f->enregistrer();
    // Taken after the first registration succeeded, to compare the state file byte for byte once
    // the second is refused.
    const std::string etat = contenu(b.fichier_etat);
    QCOMPARE(fichiers(b.menus()), std::vector<std::string>{"pizza-palace.jpg"});

    const fs::path autre = photo(b.bac.dir / "autre.png", QSize(300, 200), QColor(200, 10, 10));
    // A QPointer turns null when its window is deleted, so the check below fails cleanly instead
    // of reading freed memory.
    QPointer<app::FenetreInscription> g = b.ouvrir();
    saisir(g, nom, QStringLiteral("Kebab"));
    choisir(g, autre);
    g->enregistrer();
    // Lets a close that was merely queued take effect before the window is examined.
    QCoreApplication::processEvents();
    QVERIFY(g != nullptr && g->isVisible());
    // The field keeps the text exactly as typed, blanks included; the stripped name is not written
    // back into it.
    QCOMPARE(g->nom_entry()->text(), nom);
    QCOMPARE(g->categorie_combo()->currentText(), QStringLiteral("Kebab"));
    QCOMPARE(g->texte_photo(), QStringLiteral("autre.png"));
    QCOMPARE(g->chemin_photo(), autre);
    QCOMPARE(derniere_activite(b.fenetre()), "⚠️|Restaurant|" + message + "|TERMINÉE");
    // Nothing copied, the stored photo untouched, the file as it was.
    QCOMPARE(fichiers(b.menus()), std::vector<std::string>{"pizza-palace.jpg"});
    QCOMPARE(contenu(b.menus() / "pizza-palace.jpg"), contenu(premiere));
    QCOMPARE(contenu(b.fichier_etat), etat);
  }

  void reussite_apres_une_categorie_montre_tout_et_ferme_la_fenetre() {
    BancResto b;
    b.store->inscrire_restaurant("Kebab du Coin", "Kebab");
    NerioPro& w = b.fenetre();
    // No stored restaurant is Japanese, so the list is empty. A success that kept this filter
    // would leave the new pizza place hidden.
    w.filtrer_restaurants(QStringLiteral("Japonais"));
    QVERIFY(b.liste_vide_affichee());
    QPointer<app::FenetreInscription> f = b.ouvrir();
    QPointer<app::FenetreInscription> autre = b.ouvrir();
    saisir(f, QStringLiteral("  Chez Nous  "), QStringLiteral("Pizza"));
    // Goes through the button instead of calling enregistrer(), so the button's connection is
    // tested too.
    QTest::mouseClick(f->creer_button(), Qt::LeftButton);
    QCOMPARE(derniere_activite(w),
             QStringLiteral("🍽️|Restaurant|Chez Nous a été ajouté dans Pizza.|TERMINÉE"));
    QCOMPARE(b.noms_affiches(), (QStringList{"🌮  Kebab du Coin", "🍕  Chez Nous"}));
    // The window may be gone already or just hidden and awaiting deletion; both are accepted here.
    // The next line runs the event loop until the pointer is null.
    QVERIFY(f.isNull() || !f->isVisible());
    QTRY_VERIFY(f.isNull());                          // closing the window discards it
    QVERIFY(autre != nullptr && autre->isVisible());  // the other one stays
    QCOMPARE(par_nom(*b.store, "Chez Nous")->menu_image, std::string());
    QVERIFY(!fs::exists(b.menus()));  // no photo, no folder
  }

  void un_dialogue_annule_garde_le_choix_precedent() {
    BancResto b;
    app::FenetreInscription* f = b.ouvrir();
    // Cancelled before anything was chosen, so there is no earlier choice to fall back on.
    annuler_choix(f);
    QCOMPARE(f->texte_photo(), QStringLiteral("Aucune photo sélectionnée"));
    QVERIFY(f->chemin_photo().empty());
    const fs::path a = photo(
        b.bac.dir / "un nom de fichier assez long pour passer à la ligne dans la fenêtre.png", QSize(20, 20));
    choisir(f, a);
    annuler_choix(f);
    QCOMPARE(f->texte_photo(), s(utf8(a.filename())));
    QCOMPARE(f->chemin_photo(), a);
    // The dialog belongs to the registration window and reads the four kinds of picture.
    f->choisir_menu();
    QFileDialog* d = f->dialogue_fichier();
    QCOMPARE(d->parentWidget(), static_cast<QWidget*>(f));
    QCOMPARE(d->windowTitle(), QStringLiteral("Choisir la photo du menu"));
    QCOMPARE(d->nameFilters(), QStringList{QStringLiteral("Images (*.png *.jpg *.jpeg *.webp)")});
    static_cast<QDialog*>(d)->reject();
    // A long name wraps inside the form.
    auto* label = f->findChild<QWidget*>(QStringLiteral("inscription_photo"));
    QVERIFY(label->width() <= 400 + 1);
    // Taller than one line of the font, which shows that the name really wrapped.
    QVERIFY(label->height() > QFontMetrics(f->font()).height());
  }

  void une_copie_impossible_arrete_tout_et_dit_pourquoi() {
    BancResto b;
    const fs::path source = photo(b.bac.dir / "disparue.png", QSize(40, 40));
    app::FenetreInscription* f = b.ouvrir();
    saisir(f, QStringLiteral("Disparu"), QStringLiteral("Poulet"));
    choisir(f, source);
    // Removed after it was chosen, so that the choice succeeds and the failure happens during the
    // copy.
    fs::remove(source);
    ConsoleCapturee console;
    f->enregistrer();
    QVERIFY(!par_nom(*b.store, "Disparu"));
    // The copy comes before the store's write: when it fails, no record is made and the state file
    // is not even created.
    QVERIFY(!fs::exists(b.fichier_etat));
    QCOMPARE(b.fenetre().activites().size(), 0u);
    QVERIFY(f->isVisible());
    // fichiers() is also empty for a missing folder, so this holds whether or not the menus folder
    // was made before the copy failed.
    QVERIFY(fichiers(b.menus()).empty());
    QVERIFY(console.texte().find("Photo du menu non copiée: ") == 0);
    // Said on the window itself, in the system's words.
    auto* statut = f->findChild<QLabel*>(QStringLiteral("inscription_statut"));
    QVERIFY(statut != nullptr && statut->isVisible());
    QVERIFY(statut->text().startsWith(QStringLiteral("⚠️ Photo du menu non copiée : ")));
    QVERIFY(statut->text().contains(QStringLiteral("disparue.png")));
  }

  void un_etat_impossible_a_ecrire_est_dit_sur_la_console() {
    test::TempDir ailleurs;
    // An ordinary file stands where the state file's folder should be, so that folder cannot be
    // created and each write fails. The photos still go to the bench's own data folder and can be
    // copied.
    std::ofstream(ailleurs / "bloque") << "un fichier, pas un dossier";
    BancResto b(true, ailleurs / "bloque" / "restaurants_state.json");
    const fs::path source = photo(b.bac.dir / "menu.png", QSize(100, 50));
    QPointer<app::FenetreInscription> f = b.ouvrir();
    saisir(f, QStringLiteral("Fantôme"), QStringLiteral("Café"));
    choisir(f, source);
    ConsoleCapturee console;
    f->enregistrer();
    QVERIFY2(console.texte().find("Inscription du restaurant non enregistrée") != std::string::npos,
             console.texte().c_str());
    // The feed must not announce a success when the record did not reach the disk.
    QCOMPARE(b.fenetre().activites().size(), 0u);
    QCoreApplication::processEvents();
    QVERIFY(f != nullptr && f->isVisible());
    // The record lives on in memory for this run, with its photo.
    const auto r = par_nom(*b.store, "Fantôme");
    QVERIFY(r.has_value());
    // The copied photo is kept because the record in memory still points to it. The ô becomes a
    // hyphen, hence "fant-me".
    QCOMPARE(fichiers(b.menus()), std::vector<std::string>{"fant-me.png"});
    b.fenetre().rechercher_restaurants();
    QCOMPARE(b.noms_affiches(), QStringList{QStringLiteral("☕  Fantôme")});
    QCOMPARE(b.page().menu_photos().size(), 1u);
  }

  void les_copies_abandonnees_sont_nettoyees() {
    test::TempDir dir;
    // Gives the Unix time, in seconds, of a moment that many seconds ago, in the form a temporary
    // copy carries in its name.
    const auto age = [](std::int64_t secondes) {
      const auto maintenant = std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count();
      return std::to_string(maintenant - secondes);
    };
    // Names that must survive: an ordinary photo, a copy begun a minute ago that may still be
    // under way, one whose time is not a number, and one that lacks the final number.
    const std::vector<std::string> gardes{"a.jpg", "b.png.neria-copie-" + age(60) + "-42",
                                          "c.neria-copie-x-1", "d.neria-copie-" + age(0)};
    for (const auto& n : gardes) std::ofstream(dir / n) << "x";
    // Three days old by its name, although the file was just written. Its removal shows that the
    // age is read from the name and not from the file's date.
    std::ofstream(dir / ("e.jpg.neria-copie-" + age(3 * 24 * 3600) + "-7")) << "x";
    app::nettoyer_copies_abandonnees(dir.path());
    auto attendus = gardes;
    std::sort(attendus.begin(), attendus.end());
    QCOMPARE(fichiers(dir.path()), attendus);
    app::nettoyer_copies_abandonnees(dir / "absent");  // a missing folder is no failure
  }
};

// Creates the QApplication that widgets need and runs the slots. The .moc file is included after
// it because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(RestaurantsInscriptionTest)
#include "restaurants_inscription_test.moc"
