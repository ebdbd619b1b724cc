// The window on screens smaller than its full size (1366 x 768 at 125 %,
// 1920 x 1080 at 200 %: 1093 x 614 and 960 x 540 logical): the sidebar in
// icons, the dashboard in a drawer, and on every page each visible control
// whole, inside the window and over no other; on a 1500 x 920 screen with a
// task bar, the framed window within what the bar leaves. Run once per
// screen (tests/app/CMakeLists.txt sets the screen and scale).
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QTextEdit>

#include "app/window/disposition_compacte.h"
#include "fenetre.h"
#include "geometrie.h"

using namespace nerio;
using namespace nerio::test;

namespace {

const QStringList PAGES = {"accueil", "conversations", "restaurants", "recherche", "automatisation",
                           "videos",  "notes",         "securite",    "parametres"};

bool est_controle(const QWidget* w) {
  if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
      qobject_cast<const QComboBox*>(w) || qobject_cast<const QSlider*>(w) ||
      qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)) {
    return true;
  }
  const auto* l = qobject_cast<const QLabel*>(w);
  return l != nullptr && !l->text().isEmpty();
}

// The part of `w` the user can see: its rectangle cut by every scroll
// area's viewport around it (what scrolls out of view is not "cut").
QRect visible_dans(const QWidget* w, const QWidget* fenetre, bool* defile) {
  QRect r = rect_dans(w, fenetre);
  *defile = false;
  for (const QWidget* p = w->parentWidget(); p != nullptr && p != fenetre; p = p->parentWidget()) {
    const auto* zone = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
    if (zone != nullptr && zone->viewport() == p) {
      r &= rect_dans(p, fenetre);
      *defile = true;
    }
  }
  return r;
}

QString decrire(const QWidget* w, const QRect& r) {
  const auto* l = qobject_cast<const QLabel*>(w);
  const auto* b = qobject_cast<const QAbstractButton*>(w);
  const QString texte = l != nullptr ? l->text() : b != nullptr ? b->text() : QString();
  return QStringLiteral("%1 (%2 «%3») at %4,%5 %6x%7")
      .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()), texte.left(30))
      .arg(r.x())
      .arg(r.y())
      .arg(r.width())
      .arg(r.height());
}

bool ancetre(const QWidget* a, const QWidget* b) {
  for (const QWidget* p = b->parentWidget(); p != nullptr; p = p->parentWidget()) {
    if (p == a) return true;
  }
  return false;
}

// Every problem of the visible controls of `racine`: outside the window,
// cut by its own room (sides of a scroll area included), or over another.
QStringList defauts(const QWidget* fenetre, const QWidget* racine) {
  QStringList out;
  struct Vu {
    const QWidget* w;
    QRect r;
  };
  std::vector<Vu> vus;
  const QRect tout = fenetre->rect();
  for (const QWidget* w : racine->findChildren<QWidget*>()) {
    // The window's own controls: a dialog over it is a window of its own.
    if (w->window() != fenetre || !w->isVisibleTo(fenetre) || w->size().isEmpty() || !est_controle(w)) continue;
    bool defile = false;
    const QRect entier = rect_dans(w, fenetre);
    const QRect r = visible_dans(w, fenetre, &defile);
    if (r.isEmpty()) continue;  // scrolled out of view
    if (!tout.contains(r)) out << QStringLiteral("outside the window: ") + decrire(w, entier);
    // Cut at the sides (a scroll area scrolls up and down only).
    if (r.left() > entier.left() || r.right() < entier.right())
      out << QStringLiteral("cut at a side: ") + decrire(w, entier);
    // Whole text: what it needs against its room, less a pixel of rounding
    // (emoji are drawn from copies of their own measure).
    if (const auto* l = qobject_cast<const QLabel*>(w); l != nullptr && !defile && l->pixmap().isNull()) {
      const QSize utile = taille_utile(l);
      const QRect place = l->contentsRect();
      if (utile.width() > place.width() + 1 || utile.height() > place.height() + 1)
        out << QStringLiteral("text cut: ") + coupe(l);
    }
    vus.push_back({w, r});
  }
  for (std::size_t i = 0; i < vus.size(); ++i) {
    for (std::size_t j = i + 1; j < vus.size(); ++j) {
      const Vu& a = vus[i];
      const Vu& b = vus[j];
      if (ancetre(a.w, b.w) || ancetre(b.w, a.w)) continue;
      const QRect commun = a.r & b.r;
      if (commun.width() > 1 && commun.height() > 1)
        out << QStringLiteral("overlap: ") + decrire(a.w, a.r) + QStringLiteral(" / ") + decrire(b.w, b.r);
    }
  }
  return out;
}

void sauver(QWidget* w, const QString& nom) {
  if (!qEnvironmentVariableIsSet("NERIA_IMAGES_ESSAI")) return;
  w->grab().save(qEnvironmentVariable("NERIA_IMAGES_ESSAI") + QLatin1Char('/') + nom + QStringLiteral(".png"));
}

}  // namespace

class DispositionCompacteTest : public QObject {
  Q_OBJECT

 private slots:
  void chaque_page_entiere_sans_chevauchement_tiroir_ferme_puis_ouvert() {
    Bac bac;
    auto w = bac.fenetre();
    const QRect zone = w->screen()->availableGeometry();
    QTest::qWait(100);
    QVERIFY2(w->width() <= zone.width() && w->height() <= zone.height(),
             qPrintable(QStringLiteral("%1x%2 on %3x%4").arg(w->width()).arg(w->height()).arg(zone.width()).arg(zone.height())));
    if (qEnvironmentVariableIsSet("NERIA_TEST_WM")) {
      // Framed by a window manager, beside a task bar: the frame too stays
      // in the area the bar leaves.
      w->show();
      QTRY_VERIFY_WITH_TIMEOUT(w->frameGeometry() != w->geometry(), 30000);
      QTRY_VERIFY2_WITH_TIMEOUT(zone.contains(w->frameGeometry()),
                                qPrintable(QStringLiteral("frame %1,%2 %3x%4 outside %5x%6")
                                               .arg(w->frameGeometry().x())
                                               .arg(w->frameGeometry().y())
                                               .arg(w->frameGeometry().width())
                                               .arg(w->frameGeometry().height())
                                               .arg(zone.width())
                                               .arg(zone.height())),
                                10000);
    }
    auto* disposition = w->findChild<app::DispositionCompacte*>();
    QVERIFY(disposition != nullptr);
    const bool petit = zone.width() < app::LARGEUR_PLEINE || zone.height() < app::HAUTEUR_PLEINE;
    QCOMPARE(disposition->compacte(), petit);
    const QString taille = QStringLiteral("%1x%2").arg(w->width()).arg(w->height());
    for (int i = 0; i < 3; ++i) {
      w->ajouter_bulle(app::Genre::bulle_user, QStringLiteral("question %1 ").arg(i).repeated(8));
      w->ajouter_bulle(app::Genre::bulle_assistant, QStringLiteral("une réponse assez longue ").repeated(12));
    }
    for (const QString& page : PAGES) {
      w->changer_page(page);
      QTest::qWait(60);
      sauver(w.get(), taille + QLatin1Char('_') + page);
      const QStringList d = defauts(w.get(), w.get());
      QVERIFY2(d.isEmpty(), qPrintable(page + QStringLiteral(": ") + d.join(QStringLiteral("\n  "))));
    }
    if (!petit) return;
    // The drawer: the whole dashboard, over the page, from the button.
    w->changer_page(QStringLiteral("accueil"));
    auto* bouton = w->findChild<QAbstractButton*>(QStringLiteral("bouton_tableau"));
    QVERIFY(bouton != nullptr && bouton->isVisible());
    QTest::mouseClick(bouton, Qt::LeftButton);
    QTest::qWait(60);
    QVERIFY(disposition->tiroir_ouvert());
    auto* tiroir = w->findChild<QScrollArea*>(QStringLiteral("tiroir_tableau"));
    QVERIFY(tiroir != nullptr);
    sauver(w.get(), taille + QStringLiteral("_tiroir"));
    QStringList d = defauts(w.get(), tiroir);
    d << defauts(w.get(), bouton);
    QVERIFY2(w->rect().contains(rect_dans(tiroir, w.get())), "drawer outside the window");
    QVERIFY2(d.isEmpty(), qPrintable(QStringLiteral("drawer: ") + d.join(QStringLiteral("\n  "))));
    // Each of its controls can be scrolled into view and clicked there.
    for (auto* b : tiroir->widget()->findChildren<QAbstractButton*>()) {
      tiroir->ensureWidgetVisible(b, 0, 0);
      const QRect r = rect_dans(b, tiroir->viewport());
      QVERIFY2(tiroir->viewport()->rect().contains(r), qPrintable(b->text()));
    }
    // A page asked for from the drawer closes it.
    auto* ouvrir = tiroir->widget()->findChild<QAbstractButton*>(QStringLiteral("ouvrir_dravo"));
    if (ouvrir != nullptr) {
      tiroir->ensureWidgetVisible(ouvrir);
      QTest::mouseClick(ouvrir, Qt::LeftButton);
      QTest::qWait(30);
      QVERIFY(!disposition->tiroir_ouvert());
    }
  }
};

QTEST_MAIN(DispositionCompacteTest)
#include "disposition_compacte_test.moc"
