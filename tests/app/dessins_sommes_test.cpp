// Prepared pictures read back from their files: damage of the right size
// (a band of zeros in the pixels) or a copy made with other font files is
// never shown, and the file is written anew without it.
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "app/drawing/barre_defilement.h"
#include "app/drawing/emoji.h"
#include "app/drawing/images.h"
#include "app/drawing/palette.h"
#include "app/drawing/widgets.h"
#include "testkit/temp_dir.h"

using namespace nerio;
using namespace nerio::app;
namespace fs = std::filesystem;

namespace {

QByteArray lire(const fs::path& fichier) {
  QFile f(QString::fromStdString(fichier.string()));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void ecrire(const fs::path& fichier, const QByteArray& octets) {
  std::ofstream(fichier, std::ios::binary | std::ios::trunc).write(octets.constData(), octets.size());
}

QImage photo(QWidget& w) {
  w.resize(w.sizeHint());
  return w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

QLabel* label(const QString& texte) {
  QLabel* l = etiquette(texte, Palette::gold, police(10));
  colorer(l, Palette::gold, Palette::bg_sidebar);
  return l;
}

// Where the first copy of emoji.bin keeps its font identity and its pixels,
// read the way the file is laid out.
struct PremiereCopie {
  qint64 polices = 0;  // offset of the font identity
  qint64 pixels = 0;   // offset of the first pixel
  qint64 octets = 0;   // bytes of pixels
};

PremiereCopie premiere_copie(const QByteArray& fichier) {
  QDataStream in(fichier);
  in.setVersion(QDataStream::Qt_6_0);
  quint32 signature = 0;
  QString version, cle;
  qint32 n = 0, x = 0, y = 0, l = 0, h = 0;
  double avance = 0, ascent = 0, descent = 0, dpr = 0;
  in >> signature >> version >> n >> cle >> avance >> ascent >> descent >> x >> y >> l >> h >> dpr;
  PremiereCopie p;
  p.polices = in.device()->pos();
  p.pixels = p.polices + 16;  // the identity, then the checksum
  p.octets = qint64(l) * h * 4;
  return p;
}

// A sound emoji.bin for `texte`: what it draws and the file's bytes.
std::pair<QImage, QByteArray> fichier_sain(const fs::path& fichier, const QString& texte) {
  definir_fichier_emoji(fichier);
  std::unique_ptr<QLabel> l(label(texte));
  const QImage attendue = photo(*l);
  enregistrer_emoji();
  return {attendue, lire(fichier)};
}

// What a new start draws with `fichier` holding `octets`, and the file it
// writes afterwards.
std::pair<QImage, QByteArray> nouveau_depart(const fs::path& fichier, const QByteArray& octets,
                                             const QString& texte) {
  ecrire(fichier, octets);
  definir_fichier_emoji({});
  definir_fichier_emoji(fichier);
  std::unique_ptr<QLabel> l(label(texte));
  const QImage vue = photo(*l);
  enregistrer_emoji();
  return {vue, lire(fichier)};
}

}  // namespace

class DessinsSommesTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    definir_fichier_emoji({});
    oublier_emoji_en_memoire();
    definir_dossier_barres({});
    oublier_images_en_memoire();
  }

  void emoji_aux_pixels_abimes_redessine_et_fichier_refait() {
    test::TempDir dir;
    const auto fichier = dir / "emoji.bin";
    const QString texte = QStringLiteral("🎬");
    const auto [attendue, vrai] = fichier_sain(fichier, texte);
    const PremiereCopie c = premiere_copie(vrai);
    QVERIFY2(c.octets > 64, "the emoji is drawn in colour");
    QByteArray abime = vrai;
    abime.replace(c.pixels + c.octets / 2 - 32, 64, QByteArray(64, '\0'));  // the right size, wrong bytes
    const auto [vue, refait] = nouveau_depart(fichier, abime, texte);
    QCOMPARE(vue, attendue);
    QCOMPARE(refait.size(), vrai.size());
    QVERIFY(refait != abime);  // never written back as it was
  }

  void emoji_d_autres_polices_redessine_et_fichier_refait() {
    test::TempDir dir;
    const auto fichier = dir / "emoji.bin";
    const QString texte = QStringLiteral("🎬");
    const auto [attendue, vrai] = fichier_sain(fichier, texte);
    const PremiereCopie c = premiere_copie(vrai);
    QByteArray autre = vrai;
    autre[c.polices + 7] = static_cast<char>(autre[c.polices + 7] ^ 0x5a);  // drawn by other font files
    const auto [vue, refait] = nouveau_depart(fichier, autre, texte);
    QCOMPARE(vue, attendue);
    QCOMPARE(refait.mid(c.polices, 8), vrai.mid(c.polices, 8));  // the identity of the fonts in use
  }

  void barre_aux_pixels_abimes_redessinee_et_copie_refaite() {
    test::TempDir dir;
    definir_dossier_barres(dir.path());
    // Only a bar at rest (nothing to scroll) is drawn from its copy.
    QScrollBar reference(Qt::Vertical);
    reference.setRange(0, 0);
    reference.resize(16, 600);
    const QImage attendue = reference.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    {
      BarreDefilement barre(Qt::Vertical);
      barre.setRange(0, 0);
      barre.resize(16, 600);
      barre.grab();
    }
    fs::path copie;
    for (const auto& e : fs::directory_iterator(dir.path())) copie = e.path();
    QVERIFY(!copie.empty());
    const QByteArray vrai = lire(copie);
    QByteArray abime = vrai;
    abime.replace(vrai.size() / 2, 256, QByteArray(256, '\0'));
    QVERIFY(abime != vrai);
    ecrire(copie, abime);

    oublier_images_en_memoire();  // a new start
    BarreDefilement barre(Qt::Vertical);
    barre.setRange(0, 0);
    barre.resize(16, 600);
    QCOMPARE(barre.grab().toImage().convertToFormat(QImage::Format_ARGB32), attendue);
    QCOMPARE(lire(copie), vrai);  // drawn again and written anew
  }
};

QTEST_MAIN(DessinsSommesTest)
#include "dessins_sommes_test.moc"
