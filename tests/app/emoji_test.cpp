// Emoji drawn from copies made once: labels and buttons look exactly as the
// toolkit draws them alone, from memory and from the file of a later start,
// and a damaged file only costs making the copies again.
#include <QtTest>
#include <fstream>

#include "app/drawing/emoji.h"
#include "app/drawing/palette.h"
#include "app/drawing/widgets.h"
#include "testkit/temp_dir.h"

using namespace nerio;
using namespace nerio::app;

namespace {

QByteArray lire(const std::filesystem::path& fichier) {
  QFile f(QString::fromStdString(fichier.string()));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The widget as it would be on screen, at its size hint grown by `extra`
// so the alignment inside counts too.
QImage photo(QWidget& w, QSize extra) {
  w.resize(w.sizeHint() + extra);
  return w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

QLabel* label(const QString& texte, const QFont& f, Qt::Alignment a) {
  QLabel* l = etiquette(texte, Palette::gold, f);
  colorer(l, Palette::gold, Palette::bg_sidebar);
  l->setAlignment(a);
  return l;
}

BoutonPlat* bouton(const QString& texte, const QFont& f, Qt::Alignment a) {
  return new BoutonPlat(texte, StyleBouton{Palette::blue, Palette::pure_white, Palette::blue_pressed,
                                           Palette::pure_white, f, QMargins(3, 4, 3, 4), std::nullopt, a});
}

// The widget made by `faire`, drawn by the toolkit alone and then through
// the copies: same size hint, same pixels.
template <class Fabrique>
void comparer(Fabrique faire, QSize extra) {
  copies_emoji_actives(false);
  std::unique_ptr<QWidget> reference(faire());
  const QSize taille_attendue = reference->sizeHint();
  const QImage attendue = photo(*reference, extra);
  copies_emoji_actives(true);
  std::unique_ptr<QWidget> copie(faire());
  QCOMPARE(copie->sizeHint(), taille_attendue);
  QCOMPARE(copie->minimumSizeHint(), reference->minimumSizeHint());
  const QImage obtenue = photo(*copie, extra);
  if (obtenue != attendue) {
    obtenue.save(QDir::temp().filePath("emoji_obtenue.png"));
    attendue.save(QDir::temp().filePath("emoji_attendue.png"));
  }
  QVERIFY2(obtenue == attendue, "pixels differ (emoji_obtenue.png / emoji_attendue.png in the temp folder)");
}

}  // namespace

class EmojiTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    definir_fichier_emoji({});
    oublier_emoji_en_memoire();
    copies_emoji_actives(true);
  }

  void memes_pixels_que_le_toolkit_data() {
    QTest::addColumn<QString>("texte");
    QTest::addColumn<QFont>("police");
    QTest::addColumn<int>("alignement");
    const int gauche = Qt::AlignLeft | Qt::AlignVCenter;
    const int centre = Qt::AlignCenter;
    QTest::newRow("menu") << QStringLiteral("  🏠 Accueil") << police(11) << gauche;
    QTest::newRow("titre gras") << QStringLiteral("✨ ÉQUIPE NERIA") << police(8, true) << gauche;
    QTest::newRow("bouton centré") << QStringLiteral("💬  Parler à Neria") << police(10, true) << centre;
    QTest::newRow("emoji seul, police emoji")
        << QStringLiteral("🎙") << police(14, false, "Segoe UI Emoji") << centre;
    QTest::newRow("symbole d'une couleur")
        << QStringLiteral("■") << police(14, false, "Segoe UI Emoji") << centre;
    QTest::newRow("symboles dans le texte") << QStringLiteral("⚙ Paramètres ⌨ ↑ ●") << police(11) << gauche;
    QTest::newRow("séquence liée et sélecteur")
        << QStringLiteral("👩‍💻 code ❤️ fin") << police(9) << gauche;
    QTest::newRow("drapeau et teinte") << QStringLiteral("🇫🇷 👍🏽") << police(12, true) << centre;
    QTest::newRow("emoji au milieu") << QStringLiteral("avant 🍽️ après") << police(10) << gauche;
    QTest::newRow("sans emoji") << QStringLiteral("Système opérationnel") << police(8) << gauche;
  }
  void memes_pixels_que_le_toolkit() {
    QFETCH(QString, texte);
    QFETCH(QFont, police);
    QFETCH(int, alignement);
    const auto a = static_cast<Qt::Alignment>(alignement);
    for (const QSize extra : {QSize(0, 0), QSize(17, 9)}) {
      comparer([&] { return label(texte, police, a); }, extra);
      comparer([&] { return bouton(texte, police, a); }, extra);
    }
  }

  // A line too long for its widget is cut at the widget's edge, as before.
  void texte_coupe_au_bord() {
    const QString texte = QStringLiteral("💬 Bonjour Neria, quelle heure est-il à Paris ?");
    const QSize moins(-60, 0);
    comparer([&] { return bouton(texte, police(8), Qt::AlignLeft | Qt::AlignVCenter); }, moins);
    comparer([&] { return label(texte, police(8), Qt::AlignLeft | Qt::AlignVCenter); }, moins);
  }

  void une_autre_execution_relit_le_fichier_et_dessine_pareil() {
    test::TempDir dir;
    const auto fichier = dir / "cache" / "emoji.bin";
    definir_fichier_emoji(fichier);
    std::unique_ptr<QLabel> l(label(QStringLiteral("  🔒 Sécurité ✨"), police(11), Qt::AlignLeft));
    const QImage premiere = photo(*l, {});
    enregistrer_emoji();
    QVERIFY(std::filesystem::exists(fichier));

    oublier_emoji_en_memoire();
    l->update();
    QCOMPARE(photo(*l, {}), premiere);
    // Everything came from the file: nothing new to write once it is gone.
    std::filesystem::remove(fichier);
    enregistrer_emoji();
    QVERIFY(!std::filesystem::exists(fichier));
  }

  // Another process draws its hashes from another seed: what the file holds
  // must not depend on it, or every start would find every copy damaged,
  // draw them all again and rewrite the file.
  void une_autre_graine_de_hachage_relit_les_copies_sans_les_refaire() {
    test::TempDir dir;
    const auto fichier = dir / "emoji.bin";
    definir_fichier_emoji(fichier);
    std::unique_ptr<QLabel> l(label(QStringLiteral("🎤 Micro ⚙️ 🔒 ✨"), police(10), Qt::AlignLeft));
    const QImage premiere = photo(*l, {});
    enregistrer_emoji();
    const QByteArray ecrit = lire(fichier);
    const int entrees = copies_lisibles(std::string_view(ecrit.constData(), static_cast<std::size_t>(ecrit.size())));
    QVERIFY(entrees >= 2);
    QHashSeed::resetRandomGlobalSeed();
    QCOMPARE(copies_lisibles(std::string_view(ecrit.constData(), static_cast<std::size_t>(ecrit.size()))),
             entrees);
    oublier_emoji_en_memoire();
    l->update();
    QCOMPARE(photo(*l, {}), premiere);
    enregistrer_emoji();  // nothing was made again: the file is left as it is
    QCOMPARE(lire(fichier), ecrit);
  }

  void fichier_abime_ou_etranger_les_copies_sont_refaites_data() {
    QTest::addColumn<QByteArray>("contenu");
    // A file of the right kind that then claims what it cannot hold.
    const auto entete = [](qint32 copies, qint32 cote) {
      QByteArray b;
      QDataStream out(&b, QIODevice::WriteOnly);
      out.setVersion(QDataStream::Qt_6_0);
      out << quint32(0x4e454d32) << QString::fromLatin1(qVersion()) << copies;
      if (cote > 0)
        out << QStringLiteral("clé") << 1.0 << 1.0 << 1.0 << qint32(0) << qint32(0) << cote << cote << 1.0
            << quint64(0) << quint64(0);
      return b;
    };
    QTest::newRow("vide") << QByteArray();
    QTest::newRow("n'importe quoi") << QByteArray(5000, '\x7f');
    QTest::newRow("tronqué") << QByteArray("tronque");  // the real file, less its end
    QTest::newRow("copie démesurée") << entete(1, 100000);
    QTest::newRow("copie annoncée absente") << entete(1, 20);
    QTest::newRow("deux milliards de copies") << entete(0x7fffffff, 0);
    QTest::newRow("autre version du toolkit") << QByteArray("version");
  }
  void fichier_abime_ou_etranger_les_copies_sont_refaites() {
    QFETCH(QByteArray, contenu);
    test::TempDir dir;
    const auto fichier = dir / "emoji.bin";
    const QString texte = QStringLiteral("🎬 Sefa 📝");
    // What a sound file draws, for reference.
    definir_fichier_emoji(fichier);
    std::unique_ptr<QLabel> l(label(texte, police(10), Qt::AlignLeft));
    const QImage attendue = photo(*l, {});
    enregistrer_emoji();
    const QByteArray vrai = lire(fichier);
    QVERIFY(vrai.size() > 64);
    if (contenu == "tronque") contenu = vrai.left(vrai.size() - 10);
    if (contenu == "version") {
      // The version follows the signature as a length and UTF-16 (big end
      // first): its first digit is byte 9.
      contenu = vrai;
      contenu[9] = contenu[9] == '5' ? '7' : '5';
    }
    std::ofstream(fichier, std::ios::binary | std::ios::trunc).write(contenu.constData(), contenu.size());

    definir_fichier_emoji({});
    definir_fichier_emoji(fichier);  // a new start that reads the damaged file
    std::unique_ptr<QLabel> l2(label(texte, police(10), Qt::AlignLeft));
    QCOMPARE(photo(*l2, {}), attendue);
    enregistrer_emoji();  // and writes a sound one again
    QCOMPARE(lire(fichier).size(), vrai.size());
  }
};

QTEST_MAIN(EmojiTest)
#include "emoji_test.moc"
