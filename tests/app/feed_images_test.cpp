// The feed drawn pixel for pixel as the pictures kept in tests/app/images/:
// short and long exchanges, cards of every status, at the window's minimum
// size and at full HD, at the top and scrolled to the end. Offscreen drawing
// is the same from run to run, so any changed pixel is a changed look.
// NERIA_ECRIRE_IMAGES=1 writes the pictures instead of comparing.
#include <QScrollBar>

#include "fenetre.h"

using namespace nerio;
using namespace nerio::test;
using app::Activite;
using app::Genre;
using app::Statut;

namespace {

// Each data row joins a scene, a window size and a scroll position, and its tag is also the name
// of its PNG in this folder. The test shows the scene in a real window, waits until the feed is at
// rest, scrolls if asked and grabs the feed. The grab is then either saved as the new picture or
// compared pixel by pixel with the kept one. Scenes use fixed texts and times, since anything that
// varied would change the pixels.
const QString DOSSIER = QStringLiteral(NERIA_TEST_IMAGES);

std::deque<Activite> court() {
  return {Activite::bulle(Genre::bulle_user, QStringLiteral("Bonjour Neria !"), QStringLiteral("10:00")),
          Activite::bulle(Genre::bulle_assistant, QStringLiteral("Bonjour ! Que puis-je faire pour toi ?"),
                          QStringLiteral("10:00"))};
}

// Even entries are the user's, odd ones the assistant's, whose text is repeated 1 to 5 times:
// entry 3 repeats it 4 times. Entries 5, 7 and 9 replace it with an unbroken word, line breaks
// with a blank line, and emoji with right-to-left text.
std::deque<Activite> long_echange() {
  std::deque<Activite> a;
  for (int i = 0; i < 24; ++i) {
    const bool user = i % 2 == 0;
    QString texte =
        user ? QStringLiteral("Question %1 : peux-tu m'expliquer ce point ? ").arg(i)
             : QStringLiteral("Voici une réponse détaillée, avec des phrases qui passent à la ligne. ")
                   .repeated(1 + i % 5);
    if (i == 5) texte = QStringLiteral("Motsansespacesquinefinitjamais").repeated(12);
    if (i == 7) texte = QStringLiteral("Première ligne\nDeuxième ligne\n\nQuatrième, après un blanc");
    if (i == 9)
      texte = QStringLiteral("Des emoji 🙂🎤✨ au milieu du texte, et un mot arabe: مرحبا");
    a.push_back(
        Activite::bulle(user ? Genre::bulle_user : Genre::bulle_assistant, texte, QStringLiteral("10:01")));
  }
  return a;
}

// One card for each status listed, then a card whose status is given as text, a long card, and a
// bubble with an empty time.
std::deque<Activite> cartes() {
  std::deque<Activite> a;
  const Statut statuts[] = {Statut::terminee,    Statut::en_cours, Statut::compris,
                            Statut::a_reessayer, Statut::erreur,   Statut::toi};
  int i = 0;
  for (Statut s : statuts) {
    // The body is repeated 1, 5, 9, 1, 5, 9 times over the six cards, so heights vary along with
    // the statuses. The time has room for one digit of i, enough for 0 to 5.
    a.push_back(Activite::carte(QStringLiteral("🎤"), QStringLiteral("Carte %1").arg(i),
                                QStringLiteral("Le corps de la carte, ").repeated(1 + 4 * (i % 3)), s,
                                QStringLiteral("10:02:0%1").arg(i)));
    ++i;
  }
  a.push_back(Activite::depuis_textes(QStringLiteral("✨"), QStringLiteral("Plus tard"),
                                      QStringLiteral("Un statut venu d'ailleurs."),
                                      QStringLiteral("PLUS TARD"), QStringLiteral("10:03:00")));
  a.push_back(Activite::carte(QStringLiteral("📝"), QStringLiteral("Note"),
                              QStringLiteral("abcdéf ").repeated(60), Statut::terminee,
                              QStringLiteral("10:03:01")));
  a.push_back(Activite::bulle(Genre::bulle_user, QStringLiteral("Entre deux cartes"), {}));
  return a;
}

}  // namespace

class FeedImagesTest : public QObject {
  Q_OBJECT
 private slots:
  void fil_comme_les_images_gardees_data() {
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QSize>("taille");
    QTest::addColumn<bool>("a_la_fin");
    for (const QSize taille : {QSize(1250, 780), QSize(1920, 1080)}) {
      for (const char* scene : {"court", "long", "cartes"}) {
        for (const bool fin : {false, true}) {
          // The two-bubble scene is taken at the top only, which leaves five rows per size, ten in
          // all.
          if (fin && QLatin1String(scene) == QLatin1String("court")) continue;
          // Gives "long_1250x780_fin" for the long scene at the smaller size, scrolled to the end.
          // Changing this pattern means renaming the kept pictures, since the test builds their
          // path from the tag.
          const QString nom = QStringLiteral("%1_%2x%3%4")
                                  .arg(QLatin1String(scene))
                                  .arg(taille.width())
                                  .arg(taille.height())
                                  .arg(fin ? QStringLiteral("_fin") : QString());
          QTest::newRow(qPrintable(nom)) << QString::fromLatin1(scene) << taille << fin;
        }
      }
    }
  }
  void fil_comme_les_images_gardees() {
    QFETCH(QString, scene);
    QFETCH(QSize, taille);
    QFETCH(bool, a_la_fin);
    Bac bac;
    auto w = bac.fenetre();
    w->resize(taille);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const std::deque<Activite> a = scene == QStringLiteral("court")  ? court()
                                   : scene == QStringLiteral("long") ? long_echange()
                                                                     : cartes();
    w->feed()->afficher(a);
    QTRY_VERIFY(w->feed()->au_repos());
    // Runs the event loop a little longer, so that events still queued are handled before the
    // grab.
    QTest::qWait(20);
    if (a_la_fin) {
      QScrollBar* barre =
          w->feed()->findChild<QAbstractScrollArea*>(QStringLiteral("activites_canvas"))->verticalScrollBar();
      barre->setValue(barre->maximum());
      // Moving the bar can set the feed to work again, so rest is awaited a second time before the
      // picture is taken.
      QTRY_VERIFY(w->feed()->au_repos());
      QTest::qWait(20);
    }
    // Both pictures are brought to RGB32, without alpha, so that pixel values compare directly
    // whatever format the PNG was loaded in.
    const QImage vu = w->feed()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString chemin =
        DOSSIER + QLatin1Char('/') + QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".png");
    // In this mode the row passes once its picture is saved, with nothing compared. The folder
    // must already exist, because save does not create it.
    if (qEnvironmentVariableIsSet("NERIA_ECRIRE_IMAGES")) {
      QVERIFY(vu.save(chemin));
      return;
    }
    const QImage garde = QImage(chemin).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!garde.isNull(), qPrintable(chemin));
    // Sizes must agree first: the loops run over the grab's size and read the same coordinates in
    // the kept picture.
    QCOMPARE(vu.size(), garde.size());
    int differents = 0;
    QRect zone;
    for (int y = 0; y < vu.height(); ++y) {
      for (int x = 0; x < vu.width(); ++x) {
        if (vu.pixel(x, y) != garde.pixel(x, y)) {
          ++differents;
          // Uniting with the empty starting rectangle gives the pixel itself, then the box grows
          // to hold every changed pixel. Changes at (10,5) and (12,9) give 10,5 3x5 in the
          // message.
          zone |= QRect(x, y, 1, 1);
        }
      }
    }
    // Saved before the check, which leaves the function on failure, so that the drawn picture can
    // be set beside the kept one of the same name.
    if (differents != 0) vu.save(QDir::temp().filePath(QFileInfo(chemin).fileName()));
    QVERIFY2(differents == 0, qPrintable(QStringLiteral("%1 pixels changés dans %2,%3 %4x%5 (vu: %6)")
                                             .arg(differents)
                                             .arg(zone.x())
                                             .arg(zone.y())
                                             .arg(zone.width())
                                             .arg(zone.height())
                                             .arg(QDir::temp().filePath(QFileInfo(chemin).fileName()))));
  }
};

QTEST_MAIN(FeedImagesTest)
#include "feed_images_test.moc"
