// Drawings made once and copied: the scroll bar looks exactly as the style
// draws it, at rest or not, at any size, and the orb exactly as its items
// paint, from memory and from the file of a later start.
#include <QtTest>

#include "app/drawing/barre_defilement.h"
#include "app/drawing/images.h"
#include "app/drawing/orb_canvas.h"
#include "app/drawing/palette.h"
#include "app/drawing/widgets.h"
#include "testkit/temp_dir.h"

using namespace nerio;
using namespace nerio::app;

namespace {

// The window's dark scroll bar colours, on a plain bar or on ours.
void peindre(QScrollBar& b) {
  QPalette pb = b.palette();
  pb.setColor(QPalette::Window, Palette::team_bg);
  pb.setColor(QPalette::Button, Palette::raised);
  pb.setColor(QPalette::Light, Palette::steel);
  pb.setColor(QPalette::Shadow, Palette::bg_sidebar);
  b.setPalette(pb);
}

QImage photo(QScrollBar& b, QSize taille, int maximum) {
  b.setRange(0, maximum);
  b.setPageStep(50);
  b.resize(taille);
  return b.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

class DessinsPreparesTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    definir_dossier_barres({});
    oublier_images_en_memoire();
  }

  void memes_pixels_que_le_style_data() {
    QTest::addColumn<QSize>("taille");
    QTest::addColumn<int>("maximum");
    QTest::newRow("vide, haute") << QSize(16, 700) << 0;
    QTest::newRow("vide, courte") << QSize(16, 40) << 0;
    QTest::newRow("à faire défiler") << QSize(16, 500) << 300;
  }
  void memes_pixels_que_le_style() {
    QFETCH(QSize, taille);
    QFETCH(int, maximum);
    QScrollBar reference(Qt::Vertical);
    BarreDefilement barre(Qt::Vertical);
    peindre(reference);
    peindre(barre);
    QCOMPARE(photo(barre, taille, maximum), photo(reference, taille, maximum));
    // Drawn again from the copy, then at another size.
    QCOMPARE(photo(barre, taille, maximum), photo(reference, taille, maximum));
    QCOMPARE(photo(barre, taille + QSize(0, 33), maximum), photo(reference, taille + QSize(0, 33), maximum));
  }

  void une_autre_execution_relit_le_dessin() {
    test::TempDir dir;
    definir_dossier_barres(dir.path());
    QScrollBar reference(Qt::Vertical);
    peindre(reference);
    const QImage attendue = photo(reference, QSize(16, 600), 0);
    {
      BarreDefilement barre(Qt::Vertical);
      peindre(barre);
      QCOMPARE(photo(barre, QSize(16, 600), 0), attendue);
    }
    const auto fichiers = [&] {
      return std::distance(std::filesystem::directory_iterator(dir.path()),
                           std::filesystem::directory_iterator());
    };
    QCOMPARE(fichiers(), 1);
    oublier_images_en_memoire();
    BarreDefilement barre(Qt::Vertical);
    peindre(barre);
    QCOMPARE(photo(barre, QSize(16, 600), 0), attendue);
    // A size taken later is drawn live, not written.
    QCOMPARE(photo(barre, QSize(16, 420), 0), photo(reference, QSize(16, 420), 0));
    QCOMPARE(fichiers(), 1);
  }

  void orbe_copiee_comme_dessinee() {
    test::TempDir dir;
    const Palette c;
    QImage portrait(210, 210, QImage::Format_ARGB32_Premultiplied);
    portrait.fill(QColor(30, 120, 200));
    const auto photo_orbe = [&](OrbeCanvas& o, const EtatOrbe& e) {
      o.dessiner(e);
      return o.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const auto fichiers_orbe = [&] {
      int n = 0;
      for (const auto& f : std::filesystem::directory_iterator(dir.path()))
        n += f.path().filename().string().rfind("orbe.", 0) == 0;
      return n;
    };
    for (const EtatOrbe& etat : {EtatOrbe{true, true, &portrait}, EtatOrbe{false, false, nullptr}}) {
      // No folder: drawn at every change. The toolkit smooths a large glyph
      // it has not drawn yet a little differently: the reference is a
      // second drawing, like the copies.
      OrbeCanvas avant(c);
      photo_orbe(avant, etat);
      OrbeCanvas direct(c);
      const QImage attendue = photo_orbe(direct, etat);
      oublier_images_en_memoire();
      {
        OrbeCanvas premiere(c, dir.path());
        QCOMPARE(photo_orbe(premiere, etat), attendue);
      }
      oublier_images_en_memoire();
      OrbeCanvas suivante(c, dir.path());  // a later start: from the file
      QCOMPARE(photo_orbe(suivante, etat), attendue);
      QCOMPARE(fichiers_orbe(), 1);
    }
  }

  // The scrolled areas of the window carry it, in their dark colours.
  void les_zones_defilantes_l_utilisent() {
    QScrollArea* zone = defilement_vertical(Palette::bg, false, Qt::ScrollBarAlwaysOn);
    QVERIFY(qobject_cast<BarreDefilement*>(zone->verticalScrollBar()) != nullptr);
    QCOMPARE(zone->verticalScrollBar()->palette().color(QPalette::Button), Palette::raised);
    delete zone;
  }
};

QTEST_MAIN(DessinsPreparesTest)
#include "dessins_prepares_test.moc"
