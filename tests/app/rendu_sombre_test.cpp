// Pixels of what the dark theme draws where the toolkit's defaults used to
// show through: every drop-down list opens dark with light text, and the
// note under the tray setting shows each of its lines whole.
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSystemTrayIcon>
#include <QAbstractItemView>

#include "app/window/zone_notification.h"
#include "fenetre.h"
#include "geometrie.h"

using namespace nerio;
using namespace nerio::test;

namespace {

int luminance(QRgb p) {
  return (qRed(p) * 299 + qGreen(p) * 587 + qBlue(p) * 114) / 1000;
}

struct Clarte {
  double sombres = 0;  // share of pixels darker than 80
  int claires = 0;     // pixels lighter than 170 (the text)
};

Clarte clarte(const QImage& image) {
  const QImage im = image.convertToFormat(QImage::Format_RGB32);
  long sombres = 0;
  Clarte c;
  for (int y = 0; y < im.height(); ++y) {
    const auto* ligne = reinterpret_cast<const QRgb*>(im.constScanLine(y));
    for (int x = 0; x < im.width(); ++x) {
      const int l = luminance(ligne[x]);
      if (l < 80) ++sombres;
      if (l > 170) ++c.claires;
    }
  }
  c.sombres = im.isNull() ? 0 : double(sombres) / (double(im.width()) * im.height());
  return c;
}

// Rows of `im` holding a pixel that differs from the background by more
// than a faint anti-aliasing step.
QList<int> lignes_encrees(const QImage& image, QRgb fond) {
  const QImage im = image.convertToFormat(QImage::Format_RGB32);
  QList<int> out;
  for (int y = 0; y < im.height(); ++y) {
    const auto* ligne = reinterpret_cast<const QRgb*>(im.constScanLine(y));
    for (int x = 0; x < im.width(); ++x) {
      if (std::abs(luminance(ligne[x]) - luminance(fond)) > 40) {
        out << y;
        break;
      }
    }
  }
  return out;
}

}  // namespace

class RenduSombreTest : public QObject {
  Q_OBJECT

 private slots:
  // The list drawn whole at once, not rolled out over a loaded machine's frames.
  void initTestCase() { QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false); }

  void chaque_liste_deroulante_s_ouvre_sombre_et_lisible() {
    Bac bac;
    auto w = bac.fenetre();
    for (const QString& page : {QStringLiteral("parametres"), QStringLiteral("restaurants")}) {
      w->changer_page(page);
    }
    QTest::qWait(50);
    const auto listes = w->findChildren<QComboBox*>();
    QVERIFY(listes.size() >= 3);
    int ouvertes = 0;
    for (QComboBox* liste : listes) {
      const QString nom = liste->objectName();
      // Closed: the box itself.
      const Clarte fermee = clarte(liste->grab().toImage());
      QVERIFY2(fermee.sombres > 0.5, qPrintable(nom + QStringLiteral(" closed: %1 dark").arg(fermee.sombres)));
      if (liste->count() == 0 || !liste->isEnabled()) continue;  // nothing opens
      liste->showPopup();
      QWidget* popup = liste->view()->window();
      QTRY_VERIFY2_WITH_TIMEOUT(popup->isVisible() && popup->height() >= liste->view()->sizeHintForRow(0),
                                qPrintable(nom), 5000);
      const QImage image_ouverte = popup->grab().toImage();
      if (qEnvironmentVariableIsSet("NERIA_IMAGES_ESSAI"))
        image_ouverte.save(qEnvironmentVariable("NERIA_IMAGES_ESSAI") + QStringLiteral("/liste_%1.png").arg(nom));
      const Clarte ouverte = clarte(image_ouverte);
      liste->hidePopup();
      QVERIFY2(ouverte.sombres > 0.6,
               qPrintable(nom + QStringLiteral(" open: only %1 of the list is dark").arg(ouverte.sombres)));
      QVERIFY2(ouverte.claires > 50, qPrintable(nom + QStringLiteral(" open: no light text")));
      ++ouvertes;
    }
    QVERIFY(ouvertes >= 3);
  }

  void la_note_sous_la_zone_de_notification_montre_chaque_ligne() {
    if (QSystemTrayIcon::isSystemTrayAvailable()) QSKIP("a tray is there: no note");
    Bac bac;
    auto w = bac.fenetre();
    w->changer_page(QStringLiteral("parametres"));
    QTest::qWait(50);
    QLabel* note = nullptr;
    for (QLabel* l : w->page_param()->findChildren<QLabel*>()) {
      if (l->text() == app::ZoneNotification::raison_absence()) note = l;
    }
    QVERIFY(note != nullptr);
    // In view, as the user scrolls to it.
    auto* zone = w->page_param()->findChild<QScrollArea*>(QStringLiteral("canvas_param"));
    QVERIFY(zone != nullptr);
    zone->ensureWidgetVisible(note, 0, 40);
    QTRY_VERIFY2(coupe(note).isEmpty(), qPrintable(coupe(note)));
    // What the text needs at the width it has, against what is drawn: the
    // ink of the last line must be there.
    const QFontMetrics fm(note->font());
    const QRect besoin = fm.boundingRect(QRect(0, 0, note->contentsRect().width(), 100000),
                                         Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, note->text());
    const int lignes = qRound(double(besoin.height()) / fm.lineSpacing());
    QVERIFY(lignes >= 1);
    // Grabbed through the page, so whatever its parents clip is seen.
    const QRect r = rect_dans(note, w.get());
    const QImage vue = w->grab(r).toImage();
    const QList<int> encre = lignes_encrees(vue, w->page_param()->palette().color(QPalette::Window).rgb());
    QVERIFY(!encre.isEmpty());
    const int derniere = fm.lineSpacing() * (lignes - 1);
    QVERIFY2(encre.last() >= derniere + fm.ascent() / 2,
             qPrintable(QStringLiteral("%1 lines: ink stops at row %2 of %3, the last line starts at %4")
                            .arg(lignes)
                            .arg(encre.last())
                            .arg(vue.height())
                            .arg(derniere)));
  }
};

QTEST_MAIN(RenduSombreTest)
#include "rendu_sombre_test.moc"
