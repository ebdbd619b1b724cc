// The feed as a view over its entries: only what is in view is built, the
// rest are heights; following the end; a reply's source under its bubble;
// texts of any length laid out whole without one long layout.
#include <QScrollBar>
#include <QTextLayout>

#include "app/drawing/corps_texte.h"
#include "app/drawing/widgets.h"
#include "app/feed/bulle.h"
#include "fenetre.h"
#include "geometrie.h"

using namespace nerio;
using namespace nerio::test;
using app::Activite;
using app::Genre;

namespace {

QScrollBar* barre(NerioPro& w) {
  return w.feed()->findChild<QAbstractScrollArea*>(QStringLiteral("activites_canvas"))->verticalScrollBar();
}

QWidget* vue(NerioPro& w) {
  return w.feed()->findChild<QAbstractScrollArea*>(QStringLiteral("activites_canvas"))->viewport();
}

std::deque<Activite> echange(int n) {
  std::deque<Activite> a;
  for (int i = 0; i < n; ++i) {
    a.push_back(Activite::bulle(i % 2 ? Genre::bulle_assistant : Genre::bulle_user,
                                QStringLiteral("Message %1. ").arg(i).repeated(1 + i % 7),
                                QStringLiteral("10:00")));
  }
  return a;
}

// The lines a single layout of the whole text makes at `largeur`.
QStringList lignes_d_une_seule_mise_en_page(const QString& texte, const QFont& f, int largeur) {
  QTextLayout l(texte, f);
  QTextOption o(Qt::AlignLeft);
  o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  l.setTextOption(o);
  QStringList out;
  l.beginLayout();
  for (QTextLine ligne = l.createLine(); ligne.isValid(); ligne = l.createLine()) {
    ligne.setLineWidth(largeur);
    out << texte.mid(ligne.textStart(), ligne.textLength());
  }
  l.endLayout();
  return out;
}

QStringList lignes(app::CorpsTexte& c) {
  while (!c.avancer(std::chrono::milliseconds(50))) {
  }
  QStringList out;
  for (std::size_t k = 0; k < c.nombre_lignes(); ++k) out << c.ligne(k);
  return out;
}

// The entry whose block holds the top of the view, and how far down it that
// top is, as a share of its height.
std::pair<std::size_t, double> en_haut(NerioPro& w) {
  const int y = barre(w)->value();
  for (std::size_t i = 0; i < w.feed()->nombre(); ++i) {
    const QWidget* b = w.feed()->bloc(i);
    if (b != nullptr && b->geometry().top() <= y && y <= b->geometry().bottom())
      return {i, static_cast<double>(y - b->geometry().top()) / b->height()};
  }
  return {w.feed()->nombre(), 0};
}

}  // namespace

class FilVueTest : public QObject {
  Q_OBJECT
 private slots:
  // Scrolled from top to bottom, the blocks built are few, meet without gap
  // or overlap, and together show every entry once, in order.
  void seules_les_entrees_en_vue_sont_construites() {
    Bac bac;
    auto w = bac.fenetre();
    w->resize(1250, 780);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const std::deque<Activite> a = echange(300);
    w->feed()->afficher(a);
    QTRY_VERIFY(w->feed()->au_repos());
    QCOMPARE(w->feed()->nombre(), std::size_t(300));
    QWidget* interieur = w->feed()->findChild<QWidget*>(QStringLiteral("activites_inner"));
    std::vector<int> vus;
    int plus_construits = 0;
    for (int v = 0;; v += vue(*w)->height() / 2) {
      barre(*w)->setValue(v);
      QTRY_VERIFY(w->feed()->au_repos());
      QList<app::Bulle*> b = interieur->findChildren<app::Bulle*>(QString(), Qt::FindDirectChildrenOnly);
      std::sort(b.begin(), b.end(), [](auto* x, auto* y) { return x->y() < y->y(); });
      plus_construits = std::max(plus_construits, static_cast<int>(b.size()));
      for (int i = 1; i < b.size(); ++i) QCOMPARE(b[i]->y(), b[i - 1]->y() + b[i - 1]->height());
      for (app::Bulle* bulle : b) {
        QVERIFY(bulle->height() >= bulle->heightForWidth(bulle->width()));
        const int n = bulle->texte().section(QLatin1Char('.'), 0, 0).mid(8).toInt();
        if (vus.empty() || n > vus.back()) vus.push_back(n);
      }
      if (v >= barre(*w)->maximum()) break;
    }
    QCOMPARE(static_cast<int>(vus.size()), 300);
    for (int i = 0; i < 300; ++i) QCOMPARE(vus[static_cast<std::size_t>(i)], i);
    QVERIFY2(plus_construits < 60, qPrintable(QString::number(plus_construits)));
  }

  // Narrowing or widening the window keeps the entry at the top of the view
  // at the top, however many lines each entry gains or loses.
  void changer_la_largeur_garde_l_entree_du_haut() {
    Bac bac;
    auto w = bac.fenetre();
    w->resize(1500, 920);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->feed()->afficher(echange(400));
    QTRY_VERIFY(w->feed()->au_repos());
    barre(*w)->setValue(barre(*w)->maximum() / 2);
    QTRY_VERIFY(w->feed()->au_repos());
    const auto [haut, part] = en_haut(*w);
    QVERIFY(haut > 100 && haut < 300);
    const int avant = vue(*w)->width();
    for (int largeur : {1250, 1500, 1250, 1400}) {
      w->resize(largeur, 920);
      QTRY_VERIFY(w->feed()->au_repos());
      const auto [ici, ici_part] = en_haut(*w);
      QCOMPARE(ici, haut);
      QVERIFY2(std::abs(ici_part - part) < 0.15, qPrintable(QStringLiteral("%1 / %2").arg(ici_part).arg(part)));
    }
    QVERIFY(vue(*w)->width() != avant);  // the entries did change width
  }

  void suivre_le_fil_data() {
    QTest::addColumn<bool>("suivre");
    QTest::newRow("par défaut, la vue reste") << false;
    QTest::newRow("suivre le fil") << true;
  }
  void suivre_le_fil() {
    QFETCH(bool, suivre);
    Bac bac;
    auto w = bac.fenetre();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QVERIFY(!w->feed()->suivre_le_fil());
    w->feed()->set_suivre_le_fil(suivre);
    // A conversation opened: from its start, or its end when following.
    std::deque<Activite> a = echange(120);
    w->feed()->afficher(a);
    QTRY_VERIFY(w->feed()->au_repos());
    QVERIFY(barre(*w)->maximum() > 0);
    QCOMPARE(barre(*w)->value(), suivre ? barre(*w)->maximum() : 0);
    // At the end, a new entry: followed or not.
    barre(*w)->setValue(barre(*w)->maximum());
    const int avant = barre(*w)->value();
    a.push_back(Activite::bulle(Genre::bulle_assistant, QStringLiteral("Nouvelle réponse"), {}));
    w->feed()->afficher(a);
    QTRY_VERIFY(w->feed()->au_repos());
    QCOMPARE(barre(*w)->value(), suivre ? barre(*w)->maximum() : avant);
    QVERIFY(barre(*w)->maximum() > avant);
    auto* derniere = qobject_cast<app::Bulle*>(w->feed()->bloc(w->feed()->nombre() - 1));
    QVERIFY(derniere != nullptr);
    const bool visible = vue(*w)->rect().contains(rect_dans(derniere, vue(*w)));
    QCOMPARE(visible, suivre);
    // Away from the end, a new entry never moves the view.
    barre(*w)->setValue(100);
    a.push_back(Activite::bulle(Genre::bulle_user, QStringLiteral("Encore"), {}));
    w->feed()->afficher(a);
    QTRY_VERIFY(w->feed()->au_repos());
    QCOMPARE(barre(*w)->value(), 100);
  }

  // The source line: small grey letters under the bubble, which grows by
  // that line; without one, the bubble is as it always was.
  void source_sous_la_bulle() {
    Bac bac;
    auto w = bac.fenetre();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    Activite sans = Activite::bulle(Genre::bulle_assistant, QStringLiteral("Réponse"), {});
    Activite avec = sans;
    avec.source = QStringLiteral("modèle local · 12:00");
    w->feed()->afficher({sans, avec});
    QTRY_VERIFY(w->feed()->au_repos());
    auto* b0 = qobject_cast<app::Bulle*>(w->feed()->bloc(0));
    auto* b1 = qobject_cast<app::Bulle*>(w->feed()->bloc(1));
    QVERIFY(b0 != nullptr && b1 != nullptr);
    QCOMPARE(b1->source(), avec.source);
    QCOMPARE(b0->cadre().size(), b1->cadre().size());  // the bubble itself unchanged
    QVERIFY(b1->height() > b0->height());
    const QImage i0 = b0->grab().toImage();
    const QImage i1 = b1->grab().toImage();
    // Grey text under the outline of the one with a source, nothing under the other.
    auto gris_sous = [](const QImage& image, const QRect& cadre) {
      int n = 0;
      for (int y = cadre.bottom() + 2; y < image.height(); ++y)
        for (int x = cadre.left(); x < cadre.right(); ++x) {
          const QColor c = image.pixelColor(x, y);
          if (c.red() > 60 && std::abs(c.red() - c.blue()) < 60) ++n;
        }
      return n;
    };
    QVERIFY(gris_sous(i1, b1->cadre()) > 20);
    QCOMPARE(gris_sous(i0, b0->cadre()), 0);
  }

  // A text laid out in pieces gives the lines one layout of the whole gives.
  void en_morceaux_comme_d_un_seul_tenant_data() {
    QTest::addColumn<QString>("texte");
    QTest::newRow("phrases")
        << QStringLiteral("Une phrase ordinaire, avec des virgules et des mots. ").repeated(80);
    QTest::newRow("paragraphes")
        << QStringLiteral("Première ligne du paragraphe assez longue pour passer à la ligne.\n\nSuite ")
               .repeated(40);
    QTest::newRow("mot sans fin") << QStringLiteral("abcdefghij").repeated(400);
  }
  void en_morceaux_comme_d_un_seul_tenant() {
    QFETCH(QString, texte);
    QVERIFY(app::texte_long(texte));
    const QFont f = app::police(12);
    app::CorpsTexte corps(texte, f, 610);
    QStringList attendu;
    for (const QString& paragraphe : texte.split(QLatin1Char('\n'))) {
      attendu << (paragraphe.isEmpty() ? QStringList{QString()}
                                       : lignes_d_une_seule_mise_en_page(paragraphe, f, 610));
    }
    if (texte.endsWith(QLatin1Char('\n'))) attendu.removeLast();
    QCOMPARE(lignes(corps), attendu);
  }

  // One word of a megabyte: broken anywhere into lines that fit, every
  // character kept, in order; the bubble and what is stored hold it whole.
  void mot_d_un_mega_octet_entier() {
    const QString mot = QStringLiteral("m").repeated(1 << 20);
    const QFont f = app::police(12);
    app::CorpsTexte corps(mot, f, 610);
    QVERIFY(!corps.entier());
    const QStringList l = lignes(corps);
    QVERIFY(l.size() > 1000);
    QCOMPARE(l.join(QString()), mot);
    const QFontMetrics fm(f);
    for (const QString& ligne : {l.front(), l[l.size() / 2], l.back()})
      QVERIFY(fm.horizontalAdvance(ligne) <= 610);
    QCOMPARE(corps.taille().height(), static_cast<qreal>(l.size() * fm.lineSpacing()));

    Bac bac;
    auto w = bac.fenetre();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->ajouter_activite(QStringLiteral("ϟ"), QStringLiteral("Neria"), mot);
    QCOMPARE(w->activites().back().texte.size(), mot.size());
    auto* bulle = qobject_cast<app::Bulle*>(w->feed()->bloc(0));
    QVERIFY(bulle != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(bulle->entiere(), 60000);
    QCOMPARE(bulle->texte(), mot);
    QTRY_VERIFY(w->feed()->au_repos());
    QVERIFY(bulle->height() >= static_cast<int>(l.size()) * fm.lineSpacing());
  }
};

QTEST_MAIN(FilVueTest)
#include "fil_vue_test.moc"
