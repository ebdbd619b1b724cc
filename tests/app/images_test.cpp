// Loading pictures and scaling them with the Lanczos filter.
#include <QtTest>
#include <chrono>
#include <fstream>
#include <iterator>

#include "app/drawing/images.h"
#include "testkit/temp_dir.h"

using namespace nerio;
using namespace nerio::app;

class ImagesTest : public QObject {
  Q_OBJECT
 private slots:
  void taille_exacte_sans_garder_les_proportions_data() {
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("cible");
    QTest::newRow("réduction") << QSize(512, 512) << QSize(210, 210);
    QTest::newRow("portrait étiré") << QSize(300, 100) << QSize(52, 52);
    QTest::newRow("agrandissement") << QSize(10, 7) << QSize(52, 52);
    QTest::newRow("un pixel") << QSize(1, 1) << QSize(3, 5);
  }
  void taille_exacte_sans_garder_les_proportions() {
    QFETCH(QSize, source);
    QFETCH(QSize, cible);
    QImage src(source, QImage::Format_ARGB32);
    src.fill(QColor(40, 120, 200));
    const QImage out = redimensionner_lanczos(src, cible.width(), cible.height());
    QCOMPARE(out.size(), cible);
    // A flat colour stays that colour everywhere, edges included.
    for (int y = 0; y < out.height(); ++y)
      for (int x = 0; x < out.width(); ++x)
        QCOMPARE(out.pixelColor(x, y).rgba(), QColor(40, 120, 200).rgba());
  }

  void damier_reduit_en_gris_et_transparence_propre() {
    QImage damier(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) damier.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    const QImage gris = redimensionner_lanczos(damier, 16, 16);
    for (int y = 2; y < 14; ++y) {
      const int v = qRed(gris.pixel(8, y));
      QVERIFY2(std::abs(v - 128) <= 3, qPrintable(QString::number(v)));
    }
    // Half transparent red over clear: no dark fringe from the clear pixels.
    QImage bord(40, 40, QImage::Format_ARGB32);
    bord.fill(Qt::transparent);
    for (int y = 0; y < 40; ++y)
      for (int x = 20; x < 40; ++x) bord.setPixelColor(x, y, QColor(255, 0, 0, 255));
    const QImage r = redimensionner_lanczos(bord, 10, 10).convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < 10; ++x) {
      const QColor c = r.pixelColor(x, 5);
      if (c.alpha() > 20) QVERIFY2(c.red() >= 250 && c.green() <= 5, qPrintable(c.name(QColor::HexArgb)));
    }
    QCOMPARE(r.pixelColor(0, 5).alpha(), 0);
    QCOMPARE(r.pixelColor(9, 5).alpha(), 255);
  }

  void fichiers_absents_ou_illisibles() {
    test::TempDir dir;
    QVERIFY(!charger_image(dir / "absent.png"));
    std::ofstream(dir / "faux.png") << "\x89PNG pas vraiment";
    QVERIFY(!charger_image(dir / "faux.png"));
    std::filesystem::create_directories(dir / "dossier.png");
    QVERIFY(!charger_image(dir / "dossier.png"));
    for (const char* f : {"google_signin_official.png", "sefa.png", "dravo.png", "neria-original.png"}) {
      QVERIFY2(charger_image(std::filesystem::path(NERIA_IMAGES_DIR) / f), f);
    }
    QVERIFY(redimensionner_lanczos(QImage(), 5, 5).isNull());
  }

  // The scaled copy is the filter's result, read back at the next start while
  // the source keeps its size and date, and made again once either changes.
  void copie_redimensionnee_preparee_une_fois() {
    test::TempDir dir;
    const auto source = dir / "portrait.png";
    const auto cache = dir / "cache";
    auto ecrire = [&](QColor c) {
      QImage img(64, 40, QImage::Format_ARGB32);
      img.fill(c);
      img.setPixelColor(3, 3, Qt::white);
      QVERIFY(img.save(QString::fromStdString(source.string()), "png"));
    };
    ecrire(QColor(200, 30, 30));
    const QImage attendue = redimensionner_lanczos(*charger_image(source), 21, 21);
    const auto date = std::filesystem::last_write_time(source);

    const auto premiere = image_redimensionnee(source, 21, 21, cache);
    QVERIFY(premiere);
    QCOMPARE(*premiere, attendue);
    QCOMPARE(std::distance(std::filesystem::directory_iterator(cache), {}), 1);

    // Same size and date, other pixels: a fresh start still reads the copy.
    ecrire(QColor(30, 200, 30));
    std::filesystem::last_write_time(source, date);
    oublier_images_en_memoire();
    QCOMPARE(*image_redimensionnee(source, 21, 21, cache), attendue);

    // A new date: made again from the new pixels, the old copy replaced.
    std::filesystem::last_write_time(source, date + std::chrono::seconds(5));
    oublier_images_en_memoire();
    const QImage nouvelle = redimensionner_lanczos(*charger_image(source), 21, 21);
    QCOMPARE(*image_redimensionnee(source, 21, 21, cache), nouvelle);
    QCOMPARE(std::distance(std::filesystem::directory_iterator(cache), {}), 1);

    // A damaged copy is made again, not shown.
    for (const auto& e : std::filesystem::directory_iterator(cache))
      std::filesystem::resize_file(e.path(), 30);
    oublier_images_en_memoire();
    QCOMPARE(*image_redimensionnee(source, 21, 21, cache), nouvelle);
    // Another size is another copy; no source, no picture.
    QCOMPARE(image_redimensionnee(source, 8, 5, cache)->size(), QSize(8, 5));
    QVERIFY(!image_redimensionnee(dir / "absent.png", 21, 21, cache));
    QVERIFY(!image_redimensionnee(dir / "absent.png", 21, 21, {}));

    // At its own size, the decoded picture itself, read back as it was decoded.
    const QImage decodee = *charger_image(source);
    std::filesystem::last_write_time(source, date);
    QCOMPARE(*image_preparee(source, cache), *charger_image(source));
    ecrire(QColor(30, 30, 200));
    std::filesystem::last_write_time(source, date);
    oublier_images_en_memoire();
    const auto relue = image_preparee(source, cache);
    QVERIFY(relue);
    QCOMPARE(relue->format(), decodee.format());
    QCOMPARE(*relue, decodee);
  }

  // The format named by the file's extension first, its content otherwise.
  void png_mal_nomme_lu_quand_meme() {
    test::TempDir dir;
    QImage img(4, 4, QImage::Format_ARGB32);
    img.fill(Qt::blue);
    QVERIFY(img.save(QString::fromStdString((dir / "vrai.jpg").string()), "png"));
    const auto lue = charger_image(dir / "vrai.jpg");
    QVERIFY(lue);
    QCOMPARE(lue->pixelColor(1, 1), QColor(Qt::blue));
  }
};

QTEST_MAIN(ImagesTest)
#include "images_test.moc"
