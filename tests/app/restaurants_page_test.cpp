// The restaurants page: what a search or a category shows, the thumbnails of
// the menu photos and their cache, and where everything is drawn.
#include <QBuffer>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include "app/drawing/vignettes.h"
#include "restaurants_banc.h"

using namespace nerio;
using namespace nerio::test;

namespace {

// The cards' names as displayed: the category's emoji, two spaces, then the restaurant's name.
const QString PIZZA = QStringLiteral("🍕  Pizza Palace");
const QString KEBAB = QStringLiteral("🌮  Kebab du Coin");
const QString KEBABIER = QStringLiteral("🍔  Le Kébabier");
const QString CAFE = QStringLiteral("☕  Café Noir");

// The order here is the order the tests expect on screen. The names are chosen for the searches:
// "Kebab" and "Kébabier" differ by an accent, and the second is filed under Fast-food. Call it
// before the window is first asked for, since the bench builds it on demand and the first display
// reads the store.
void quatre_restaurants(RestaurantStore& store) {
  store.inscrire_restaurant("Pizza Palace", "Pizza");
  store.inscrire_restaurant("Kebab du Coin", "Kebab");
  store.inscrire_restaurant("Le Kébabier", "Fast-food");
  store.inscrire_restaurant("Café Noir", "Café");
}

// The area of w in the coordinates of repere, which must be one of its ancestors for mapTo() to
// work.
QRect dans(QWidget* w, QWidget* repere) {
  return QRect(w->mapTo(repere, QPoint(0, 0)), w->size());
}

// A JPEG stored as `stockee` (left quarter blue, the rest red) with an
// orientation tag saying it must be turned a quarter clockwise, as phones do.
fs::path jpeg_couche(const fs::path& chemin, QSize stockee) {
  QImage image(stockee, QImage::Format_RGB32);
  image.fill(Qt::red);
  // The painter is a temporary, destroyed at the end of this statement, so the drawing is finished
  // before the image is saved.
  QPainter(&image).fillRect(0, 0, stockee.width() / 4, stockee.height(), Qt::blue);
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  image.save(&tampon, "jpeg", 95);
  // APP1 "Exif": a big-endian TIFF header and one entry, Orientation (0x0112) = 6.
  const QByteArray tiff = QByteArray::fromHex(
      "4d4d002a00000008"
      "0001"
      "011200030000000100060000"
      "00000000");
  // The length is given explicitly because the text contains zero bytes, at which the constructor
  // would otherwise stop.
  const QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
  QByteArray segment = QByteArray::fromHex("ffe1");
  // A JPEG segment states its length in two bytes, high byte first, and counts those two bytes but
  // not the marker. Here that is 6 + 26 + 2 = 34, written as 0 then 34.
  segment.append(static_cast<char>((app1.size() + 2) >> 8))
      .append(static_cast<char>((app1.size() + 2) & 0xff));
  // Offset 2 is just after the two-byte marker that opens a JPEG, where readers look for this
  // segment.
  octets.insert(2, segment + app1);
  std::ofstream(chemin, std::ios::binary).write(octets.constData(), octets.size());
  return chemin;
}

}  // namespace

// Each test fills the store of a new BancResto, lets the bench open the window on the restaurants
// page, then reads the cards back. What is shown is judged by the cards' texts, thumbnails and
// rectangles, not by the store, so the path from record to screen is covered. Slots ending in
// _data supply the rows for the slot of the same name.
class RestaurantsPageTest : public QObject {
  Q_OBJECT
 private slots:
  void la_page_est_enregistree_et_montre_tout_au_depart() {
    BancResto b;
    quatre_restaurants(*b.store);
    NerioPro& w = b.fenetre();
    QCOMPARE(w.pages().at(QStringLiteral("restaurants")), static_cast<QWidget*>(w.page_rest()));
    QVERIFY(w.page_rest()->isVisible());
    QCOMPARE(w.page_rest()->rest_search(), w.page_rest()->rest_search());
    // The starting text is content, not a placeholder.
    QCOMPARE(w.page_rest()->rest_search()->text(), QStringLiteral("Rechercher un nom de restaurant..."));
    QVERIFY(w.page_rest()->rest_search()->placeholderText().isEmpty());
    // The starting text sits in the field as real content, yet it must not act as a search: all
    // four restaurants are shown.
    QCOMPARE(b.noms_affiches(), (QStringList{PIZZA, KEBAB, KEBABIER, CAFE}));
    QStringList categories;
    for (auto* c : w.page_rest()->boutons_categories()) categories << c->text();
    QCOMPARE(categories, (QStringList{"🍔 Fast-food", "🍕 Pizza", "🌮 Kebab", "🍣 Japonais",
                                      "🥐 Boulangerie", "🍗 Poulet", "🥩 Restaurant", "☕ Café"}));
    // The list scrolls with the same dark bar as the feed, not the light default.
    const QPalette liste = w.page_rest()->rest_canvas()->verticalScrollBar()->palette();
    // The feed's own scroll bar serves as the reference, so a change of theme applied to both
    // keeps this test passing.
    const QPalette fil = w.feed()
                             ->findChild<QAbstractScrollArea*>(QStringLiteral("activites_canvas"))
                             ->verticalScrollBar()
                             ->palette();
    for (const auto role : {QPalette::Window, QPalette::Button, QPalette::Light, QPalette::Dark}) {
      QCOMPARE(liste.color(role), fil.color(role));
    }
  }

  // The word "rechercher" anywhere in the field, in any case, shows the whole list, because the
  // starting text contains it. Otherwise the text is stripped, lowered and sought in the name and
  // the category, with accents kept as they are.
  void recherche_data() {
    QTest::addColumn<QString>("saisie");
    QTest::addColumn<QStringList>("attendus");
    const QStringList tous{PIZZA, KEBAB, KEBABIER, CAFE};
    QTest::newRow("texte de départ") << QStringLiteral("Rechercher un nom de restaurant...") << tous;
    QTest::newRow("vide") << QString() << tous;
    QTest::newRow("blancs") << QStringLiteral("  \t ") << tous;
    // The kebab after the word is not used as a filter; the whole list comes back.
    QTest::newRow("rechercher en capitales") << QStringLiteral("RECHERCHER kebab") << tous;
    QTest::newRow("rechercher au milieu") << QStringLiteral("je veux ReChErChEr une pizza") << tous;
    // Becomes "keb", which is found in "Kebab du Coin" but not in "Le Kébabier", where the second
    // letter is é.
    QTest::newRow("nom ou catégorie") << QStringLiteral("  KEB ") << QStringList{KEBAB};
    QTest::newRow("accent gardé") << QStringLiteral("kéb") << QStringList{KEBABIER};
    // Lowering has to handle É as well. A conversion limited to ASCII would leave it unchanged and
    // miss "Café Noir".
    QTest::newRow("capitale accentuée") << QStringLiteral("CAFÉ") << QStringList{CAFE};
    QTest::newRow("sans accent, rien") << QStringLiteral("cafe") << QStringList{};
    QTest::newRow("aucune correspondance") << QStringLiteral("sushi") << QStringList{};
  }
  void recherche() {
    QFETCH(QString, saisie);
    QFETCH(QStringList, attendus);
    BancResto b;
    quatre_restaurants(*b.store);
    app::PageRestaurants& page = b.page();
    // This filter empties the list first. Without it, a search button that did nothing would pass
    // the rows that expect all four restaurants.
    page.filtrer_restaurants(QStringLiteral("Japonais"));  // something else on screen first
    page.rest_search()->setText(saisie);
    QTest::mouseClick(page.rest_search_button(), Qt::LeftButton);
    QCOMPARE(b.noms_affiches(), attendus);
    // The notice for an empty list appears exactly when there are no cards.
    QCOMPARE(b.liste_vide_affichee(), attendus.isEmpty());
  }

  void la_touche_entree_ne_lance_rien() {
    BancResto b;
    quatre_restaurants(*b.store);
    app::PageRestaurants& page = b.page();
    page.rest_search()->setFocus();
    // The starting text is selected so that typing replaces it; otherwise the word would be added
    // to it.
    page.rest_search()->selectAll();
    QTest::keyClicks(page.rest_search(), QStringLiteral("sushi"));
    // Return is the main key and Enter the one on the keypad; Qt reports them as two different
    // keys. A search for "sushi" would leave no card, so four cards show that neither started one.
    QTest::keyClick(page.rest_search(), Qt::Key_Return);
    QTest::keyClick(page.rest_search(), Qt::Key_Enter);
    QCOMPARE(page.rest_search()->text(), QStringLiteral("sushi"));
    QCOMPARE(b.noms_affiches().size(), 4);
    QCOMPARE(b.fenetre().activites().size(), 0u);
  }

  void categorie_data() {
    QTest::addColumn<QString>("filtre");
    QTest::addColumn<QStringList>("attendus");
    QTest::newRow("Kebab") << QStringLiteral("Kebab") << QStringList{KEBAB};
    QTest::newRow("Café") << QStringLiteral("Café") << QStringList{CAFE};
    QTest::newRow("sans restaurant") << QStringLiteral("Poulet") << QStringList{};
  }
  void categorie() {
    QFETCH(QString, filtre);
    QFETCH(QStringList, attendus);
    BancResto b;
    quatre_restaurants(*b.store);
    // A second kebab place shows that a category lists more than one match, in order of
    // registration. The row's expected list was written without it, so it is added just below.
    b.store->inscrire_restaurant("Kebab Royal", "Kebab");
    if (filtre == QStringLiteral("Kebab")) attendus << QStringLiteral("🌮  Kebab Royal");
    app::PageRestaurants& page = b.page();
    app::BoutonPlat* bouton = nullptr;
    for (auto* c : page.boutons_categories()) {
      // The button is found by its "filtre" property, since its label also carries an emoji.
      if (c->property("filtre").toString() == filtre) bouton = c;
    }
    QVERIFY(bouton != nullptr);
    QTest::mouseClick(bouton, Qt::LeftButton);
    QCOMPARE(b.noms_affiches(), attendus);
    QCOMPARE(b.liste_vide_affichee(), attendus.isEmpty());
  }

  void repertoire_vide() {
    BancResto b;
    QVERIFY(b.liste_vide_affichee());
    auto* vide = b.page().rest_inner()->findChild<QLabel*>(QStringLiteral("rest_vide"));
    // Centred in the list, 30 px below its top.
    const QRect r = dans(vide, b.page().rest_inner());
    QCOMPARE(r.top(), 30);
    // One pixel of tolerance covers the rounding when the two widths do not share the same parity.
    QVERIFY(std::abs(r.center().x() - b.page().rest_inner()->width() / 2) <= 1);
  }

  // Each row gives a file, its size and the size shown in the 120 x 75 box. The smaller of the two
  // ratios applies and nothing is enlarged. For 130 x 80 the ratios are 0.923 and 0.9375, so the
  // width decides and the height is 80 x 0.923 = 73.8, rounded to 74.
  void vignettes_data() {
    QTest::addColumn<QString>("fichier");
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("affichee");
    QTest::newRow("petite, gardée") << "petite.png" << QSize(100, 50) << QSize(100, 50);
    QTest::newRow("juste à la taille") << "juste.png" << QSize(120, 75) << QSize(120, 75);
    QTest::newRow("large") << "large.png" << QSize(1200, 300) << QSize(120, 30);
    // The height decides: 75 / 600 = 0.125, and 300 x 0.125 = 37.5 is rounded up to 38.
    QTest::newRow("haute") << "haute.png" << QSize(300, 600) << QSize(38, 75);
    QTest::newRow("JPEG réduit au décodage") << "grande.jpg" << QSize(4000, 3000) << QSize(100, 75);
    QTest::newRow("JPEG presque à la taille") << "moyenne.jpeg" << QSize(130, 80) << QSize(120, 74);
    QTest::newRow("WEBP") << "carte.webp" << QSize(640, 480) << QSize(100, 75);
  }
  void vignettes() {
    QFETCH(QString, fichier);
    QFETCH(QSize, source);
    QFETCH(QSize, affichee);
    BancResto b;
    const fs::path p = photo(b.bac.dir / fichier.toStdString(), source, QColor(40, 120, 200));
    b.store->inscrire_restaurant("Avec photo", "Pizza", utf8(p));
    // A restaurant without a photo beside the other: it must get no thumbnail, no area for one,
    // and no entry in menu_photos().
    b.store->inscrire_restaurant("Sans photo", "Pizza");
    app::PageRestaurants& page = b.page();
    const auto cartes = b.cartes();
    QCOMPARE(cartes.size(), 2);
    QVERIFY(cartes[0]->vignette().has_value());
    QCOMPARE(cartes[0]->vignette()->size(), affichee);
    QVERIFY(!cartes[1]->vignette().has_value());
    QVERIFY(cartes[1]->zone_vignette().isEmpty());
    QCOMPARE(page.menu_photos().size(), 1u);
    const QImage& image = page.menu_photos().front();
    QCOMPARE(image.size(), affichee);
    // The picture's own colours survive the shrinking: a plain area stays plain
    // blue, the darker bands are darker.
    const QColor coin = image.pixelColor(image.width() * 3 / 4, image.height() / 2);
    // The limits accept both the plain colour and a band, whose blue is 200 / 1.5, about 133. Red
    // is 40 or less in either, so a swap of the red and blue channels would fail.
    QVERIFY2(coin.blue() > 120 && coin.red() < 90, qPrintable(coin.name()));
    // Drawn whole inside its card, 12 px from the name and from the category.
    const QRect r = cartes[0]->zone_vignette();
    QCOMPARE(r.size(), affichee);
    QVERIFY(cartes[0]->rect().contains(r));
    // QRect::right() is the last column inside the rectangle, so 1 is added to reach the first
    // column after it before counting the gap of 12.
    QCOMPARE(cartes[0]->zone_nom().right() + 1 + 12, r.left());
    QCOMPARE(r.right() + 1 + 12, cartes[0]->zone_type().left());
    // And on screen: the card's picture holds the thumbnail's pixels there.
    const QImage ecran = cartes[0]->grab().toImage();
    const QPoint milieu = r.center();
    // Subtracting the area's corner turns a point of the card into a point of the thumbnail. The
    // two pixels correspond when the screen's device pixel ratio is 1.
    QCOMPARE(ecran.pixelColor(milieu).rgb(), image.pixelColor(milieu - r.topLeft()).rgb());
  }

  void une_photo_couchee_avec_son_orientation_est_montree_debout() {
    BancResto b;
    b.store->inscrire_restaurant("Debout", "Pizza",
                                 utf8(jpeg_couche(b.bac.dir / "tel.jpg", QSize(1600, 800))));
    app::PageRestaurants& page = b.page();
    QCOMPARE(page.menu_photos().size(), 1u);
    const QImage& v = page.menu_photos().front();
    // Upright, the 1600 x 800 picture is 800 x 1600, and 75 / 1600 brings its width to 37.5,
    // rounded to 38. Ignoring the orientation would give 120 x 60.
    QCOMPARE(v.size(), QSize(38, 75));
    // The blue left edge of the stored picture is now its top.
    const QColor haut = v.pixelColor(19, 4);
    const QColor bas = v.pixelColor(19, 70);
    QVERIFY2(haut.blue() > 200 && haut.red() < 60, qPrintable(haut.name()));
    QVERIFY2(bas.red() > 200 && bas.blue() < 60, qPrintable(bas.name()));
  }

  void photo_absente_ou_illisible_sans_vignette_ni_message() {
    BancResto b;
    // Installed before the window exists, so a message printed during the first display would be
    // caught as well.
    ConsoleCapturee console;
    std::ofstream(b.bac.dir / "abimee.png") << "\x89PNG\r\n\x1a\n pas vraiment une image";
    std::ofstream(b.bac.dir / "texte.jpg") << "bonjour";
    fs::create_directories(b.bac.dir / "dossier.png");
    // Four ways to fail: no file, a PNG signature followed by something else, plain text named as
    // a JPEG, and a folder named as a picture. Each restaurant must still get its card.
    for (const char* f : {"absente.png", "abimee.png", "texte.jpg", "dossier.png"}) {
      b.store->inscrire_restaurant(std::string("Resto ") + f, "Pizza", utf8(b.bac.dir / f));
    }
    b.page();
    QCOMPARE(b.noms_affiches().size(), 4);
    for (auto* c : b.cartes()) QVERIFY(!c->vignette() && c->zone_vignette().isEmpty());
    QVERIFY(b.page().menu_photos().empty());
    QCOMPARE(b.fenetre().activites().size(), 0u);
    QCOMPARE(console.texte(), std::string());
  }

  void un_second_affichage_ne_decode_plus_une_photo_inchangee() {
    BancResto b;
    const fs::path p = photo(b.bac.dir / "menu.jpg", QSize(1600, 1200));
    std::ofstream(b.bac.dir / "abimee.png") << "rien";
    b.store->inscrire_restaurant("Un", "Pizza", utf8(p));
    b.store->inscrire_restaurant("Deux", "Kebab", utf8(b.bac.dir / "abimee.png"));
    b.store->inscrire_restaurant("Trois", "Kebab", utf8(p));  // the same photo: decoded once
    app::PageRestaurants& page = b.page();
    // Two decodings for three cards: the shared photo counts once and the damaged file counts as
    // an attempt.
    QCOMPARE(page.vignettes().decodages(), 2u);
    page.rechercher_restaurants();
    page.filtrer_restaurants(QStringLiteral("Pizza"));
    page.rechercher_restaurants();
    // The failed attempt is remembered too; otherwise the damaged file would be tried again at
    // each display.
    QCOMPARE(page.vignettes().decodages(), 2u);
    // One entry per card with a thumbnail, so the shared photo appears twice although it was
    // decoded once.
    QCOMPARE(page.menu_photos().size(), 2u);
    // Decoded beside other photos on worker threads, the same pixels as alone.
    const auto seule = app::creer_vignette(p, app::BOITE_VIGNETTE);
    QVERIFY(seule.has_value());
    QCOMPARE(page.menu_photos().front(), *seule);
    QCOMPARE(page.menu_photos().front().size(), QSize(100, 75));

    // The photo replaced on disk by another one: decoded again, new size shown.
    photo(p, QSize(1200, 300));
    // The date is pushed forward by hand, because a rewrite soon after the first one could fall on
    // the same date where the file system's clock is coarse.
    fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(5));
    page.rechercher_restaurants();
    // Just one more decoding: the new photo serves both of its cards, and the damaged file has not
    // changed.
    QCOMPARE(page.vignettes().decodages(), 3u);
    QCOMPARE(page.menu_photos().front().size(), QSize(120, 30));
  }

  void taille_vignette_data() {
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("attendue");
    QTest::newRow("déjà dedans") << QSize(1, 1) << QSize(1, 1);
    QTest::newRow("trop large") << QSize(241, 10) << QSize(120, 5);
    // The ratio is 75 / 7500 = 0.01, so the width would be 0.1 and round to nothing. Each side is
    // kept at 1 or more, and the row below checks the same for the height.
    QTest::newRow("trop haute") << QSize(10, 7500) << QSize(1, 75);
    QTest::newRow("fil horizontal") << QSize(100000, 1) << QSize(120, 1);
    // An empty source gives an invalid QSize, with both sides at -1, which differs from a size of
    // 0 x 0.
    QTest::newRow("vide") << QSize(0, 10) << QSize();
  }
  void taille_vignette() {
    QFETCH(QSize, source);
    QFETCH(QSize, attendue);
    QCOMPARE(app::taille_vignette(source, app::BOITE_VIGNETTE), attendue);
  }

  void disposition_a_la_taille_minimale_et_en_grand_data() {
    QTest::addColumn<QSize>("taille");
    QTest::newRow("minimale") << QSize(1250, 780);
    QTest::newRow("1920 x 1080") << QSize(1920, 1080);
  }
  void disposition_a_la_taille_minimale_et_en_grand() {
    QFETCH(QSize, taille);
    BancResto b;
    // The worst case for one card: a name far wider than the window, a category, and a photo whose
    // thumbnail takes the full 120 pixels of width.
    b.store->inscrire_restaurant(std::string(120, 'N') + " au nom interminable", "Boulangerie",
                                 utf8(photo(b.bac.dir / "p.png", QSize(1200, 300))));
    b.store->inscrire_restaurant("Court", "Restaurant");
    NerioPro& w = b.fenetre();
    w.resize(taille);
    QTest::qWait(20);
    // Fails if the contents impose a minimum larger than the size asked for; qWait() above lets
    // the resize and layout events run first.
    QCOMPARE(w.size(), taille);
    app::PageRestaurants& page = b.page();
    QWidget* centre = w.centre();
    // The page fills the centre; every control lies inside it.
    QCOMPARE(dans(&page, centre), centre->rect());
    const QRect zone = page.rect();
    std::vector<QRect> boutons;
    for (auto* c : page.boutons_categories()) {
      const QRect r = dans(c, &page);
      QVERIFY2(zone.contains(r), qPrintable(c->text()));
      QVERIFY(r.width() >= c->sizeHint().width());
      // Each button is compared with those already seen, so that each pair is checked once.
      for (const QRect& autre : boutons) QVERIFY(!autre.intersects(r));
      boutons.push_back(r);
    }
    for (QWidget* x : std::initializer_list<QWidget*>{page.inscrire_button(), page.rest_search(),
                                                      page.rest_search_button(), page.rest_canvas()}) {
      QVERIFY2(zone.contains(dans(x, &page)), qPrintable(x->objectName()));
    }
    QVERIFY(page.rest_search_button()->width() >= page.rest_search_button()->sizeHint().width());
    QVERIFY(dans(page.rest_search(), &page).right() < dans(page.rest_search_button(), &page).left());
    // Below the category buttons, the list.
    QVERIFY(dans(page.boutons_categories().back(), &page).bottom() < dans(page.rest_canvas(), &page).top());
    // Cards span the list's width (5 px each side) without a horizontal overflow;
    // a long name is cut rather than pushing the category out.
    QWidget* vue = page.rest_canvas()->viewport();
    // Measured against the viewport, which leaves out the scroll bar. As right() is inclusive, a
    // viewport 1000 wide expects the cards to end at column 994, leaving 5 free columns.
    for (app::CarteRestaurant* carte : b.cartes()) {
      const QRect r = dans(carte, vue);
      QCOMPARE(r.left(), 5);
      QCOMPARE(r.right(), vue->width() - 1 - 5);
      const QRect nom = carte->zone_nom();
      const QRect type = carte->zone_type();
      QVERIFY(nom.width() > 0 && nom.right() < type.left());
      QVERIFY(carte->rect().contains(type));
      // The category's area must be wider than its text in the 9-point font, so that a long name
      // can never cause the category to be cut.
      QVERIFY(type.width() > QFontMetrics(app::police(9)).horizontalAdvance(carte->type()));
      if (carte->vignette()) {
        const QRect rv = carte->zone_vignette();
        QVERIFY(carte->rect().contains(rv) && !rv.intersects(nom) && !rv.intersects(type));
      }
    }
  }
};

QTEST_MAIN(RestaurantsPageTest)
#include "restaurants_page_test.moc"
