// The feed's entries and the conversation history as the window keeps them.
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include "app/drawing/widgets.h"
#include "app/feed/bulle.h"
#include "fenetre.h"
#include "geometrie.h"

using namespace nerio;
using namespace nerio::test;

namespace {

// The parent of the entry blocks. blocs() lists its direct children and chevauchements() measures
// in its coordinates, so scrolling does not shift the rectangles compared there.
QWidget* interieur(NerioPro& w) {
  return w.feed()->findChild<QWidget*>(QStringLiteral("activites_inner"));
}

// The part of the feed on screen, used as the reference for what must lie inside the visible
// width. The found scroll area is dereferenced unchecked, so a changed object name ends in a crash
// here, not in a failed comparison.
QWidget* vue(NerioPro& w) {
  return w.feed()->findChild<QAbstractScrollArea*>(QStringLiteral("activites_canvas"))->viewport();
}

// The blocks built, top to bottom: those in view and a margin around it.
QList<QWidget*> blocs(NerioPro& w) {
  // Only direct children count: labels and buttons inside a card would otherwise be taken for
  // blocks of their own.
  QList<QWidget*> out = interieur(w)->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  // findChildren follows the parent's child list, which need not match positions on screen.
  // Without the sort, front() and the indexes used by the tests would not mean "topmost".
  std::sort(out.begin(), out.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
  return out;
}

// Every entry the feed holds, built or not: its kind and what it shows.
QStringList entrees(NerioPro& w) {
  // Goes through nombre() and entree(), not through widgets, so entries scrolled far out of view
  // are listed too. Each line reads like "carte:51".
  QStringList out;
  for (std::size_t i = 0; i < w.feed()->nombre(); ++i) {
    const app::Activite& a = w.feed()->entree(i);
    // The last branch takes whatever is neither a card nor a user bubble, so a further Genre value
    // would be reported as "bulle_assistant" until it gets its own case.
    const QString genre = a.genre == app::Genre::carte        ? QStringLiteral("carte")
                          : a.genre == app::Genre::bulle_user ? QStringLiteral("bulle_user")
                                                              : QStringLiteral("bulle_assistant");
    out << genre + QLatin1Char(':') + a.texte;
  }
  return out;
}

// A bubble holds its text itself; a card keeps it in a child named "texte". A block that is
// neither has no such child, and the lookup's null result would be dereferenced.
QString texte_de(QWidget* bloc) {
  if (auto* b = qobject_cast<app::Bulle*>(bloc)) return b->texte();
  return bloc->findChild<app::TexteBloc*>(QStringLiteral("texte"))->texte();
}

// Every pair of feed blocks whose rectangles meet, one line each.
QString chevauchements(NerioPro& w) {
  // An empty result means no overlap, which is what callers check; otherwise it gives the indexes
  // and rectangles for the failure message. Starting j at i + 1 reports each pair once. Blocks
  // that merely touch do not count: one at y 0 with height 10 covers rows 0 to 9, so the next may
  // start at y 10.
  const QList<QWidget*> b = blocs(w);
  QString out;
  for (int i = 0; i < b.size(); ++i) {
    for (int j = i + 1; j < b.size(); ++j) {
      const QRect a = rect_dans(b[i], interieur(w));
      const QRect c = rect_dans(b[j], interieur(w));
      if (a.intersects(c)) {
        out += QStringLiteral("%1 (%2,%3 %4x%5) et %6 (%7,%8 %9x%10)\n")
                   .arg(i)
                   .arg(a.x())
                   .arg(a.y())
                   .arg(a.width())
                   .arg(a.height())
                   .arg(j)
                   .arg(c.x())
                   .arg(c.y())
                   .arg(c.width())
                   .arg(c.height());
      }
    }
  }
  return out;
}

// The drawn bubble of block `i`, in the feed viewport's coordinates.
QRect cadre_bulle(NerioPro& w, int i) {
  // The index counts built blocks, not entries; the two agree only while the first entry is built,
  // as with a feed still at its top.
  auto* b = qobject_cast<app::Bulle*>(blocs(w).at(i));
  if (b == nullptr) return {};
  // cadre() is relative to the bubble widget, so it is shifted by the widget's position in the
  // viewport: a frame starting at x 300 in a widget placed at x 10 starts at x 310.
  return b->cadre().translated(rect_dans(b, vue(w)).topLeft());
}

historique::Conversation conversation(const std::string& id, int messages) {
  historique::Conversation c{id, "Ancienne", {}};
  for (int i = 0; i < messages; ++i) {
    // Even messages are the user's, odd ones the assistant's. The last digit of the time repeats
    // every ten messages: message 1 and message 11 both get "09:11".
    c.messages.push_back(
        {i % 2 ? "assistant" : "user", "message " + std::to_string(i), "09:1" + std::to_string(i % 10)});
  }
  return c;
}

}  // namespace

// Each test drives a whole window from its own Bac, then compares up to three layers that must
// agree: activites(), the window's list; entrees(), what the feed holds; and blocs(), the widgets
// built. Tests on the history also read the conversations file back. QTest runs the private slots
// as tests, and a slot ending in _data supplies the rows for the one it is named after.
class FeedTest : public QObject {
  Q_OBJECT
 private slots:
  void cinquante_et_unieme_entree_chasse_la_plus_ancienne() {
    Bac bac;
    auto w = bac.fenetre();
    // The texts are the numbers 1 to 51, so with a limit of 50 exactly "1" must go and "2" becomes
    // the oldest. No status is passed, which also exercises the default checked at the end.
    for (int i = 1; i <= 51; ++i) w->ajouter_activite("•", "Évènement", QString::number(i));
    QCOMPARE(w->activites().size(), std::size_t(50));
    QCOMPARE(w->activites().front().texte, QStringLiteral("2"));
    QCOMPARE(w->activites().back().texte, QStringLiteral("51"));
    const QStringList e = entrees(*w);
    QCOMPARE(e.size(), 50);
    QCOMPARE(e.front(), QStringLiteral("carte:2"));
    QCOMPARE(e.back(), QStringLiteral("carte:51"));
    QCOMPARE(texte_de(blocs(*w).front()), QStringLiteral("2"));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"))
                .match(w->activites().back().time)
                .hasMatch());
    QCOMPARE(w->activites().back().status, QStringLiteral("TERMINÉE"));
  }

  // For one title the rows change emoji and status while the expected kind stays the same, so only
  // the title may decide. The match is exact: "toi" in lower case gives a card.
  void bulle_ou_carte_selon_le_titre_data() {
    QTest::addColumn<QString>("emoji");
    QTest::addColumn<QString>("titre");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("genre");
    QTest::newRow("Toi") << "👤"
                         << "Toi"
                         << "TOI"
                         << "bulle_user";
    QTest::newRow("Toi, autre emoji et status") << "🎤"
                                                << "Toi"
                                                << "ERREUR"
                                                << "bulle_user";
    QTest::newRow("Neria") << "ϟ"
                           << "Neria"
                           << "TERMINÉE"
                           << "bulle_assistant";
    QTest::newRow("Neria, status en cours") << "x"
                                            << "Neria"
                                            << "EN COURS"
                                            << "bulle_assistant";
    QTest::newRow("toi en minuscules") << "👤"
                                       << "toi"
                                       << "TOI"
                                       << "carte";
    QTest::newRow("Micro") << "🎤"
                           << "Micro"
                           << "EN COURS"
                           << "carte";
  }
  void bulle_ou_carte_selon_le_titre() {
    QFETCH(QString, emoji);
    QFETCH(QString, titre);
    QFETCH(QString, status);
    QFETCH(QString, genre);
    Bac bac;
    auto w = bac.fenetre();
    w->ajouter_activite(emoji, titre, QStringLiteral("corps"), status);
    const auto b = blocs(*w);
    QCOMPARE(b.size(), 1);
    // The kind's object name may sit on the block itself or on a widget inside it; both are
    // accepted.
    QWidget* bloc = b.front()->objectName() == genre ? b.front() : b.front()->findChild<QWidget*>(genre);
    QVERIFY2(bloc != nullptr, qPrintable(genre));
    // Bubbles show no time, status or buttons; cards all three.
    const bool carte = genre == QStringLiteral("carte");
    QCOMPARE(bloc->findChild<QLabel*>(QStringLiteral("badge")) != nullptr, carte);
    QCOMPARE(bloc->findChild<QWidget*>(QStringLiteral("copier")) != nullptr, carte);
    QCOMPARE(bloc->findChild<QLabel*>(QStringLiteral("time")) != nullptr, carte);
    if (carte) {
      QCOMPARE(bloc->findChild<QLabel*>(QStringLiteral("titre"))->text(), emoji + " " + titre);
    } else {
      auto* bulle = qobject_cast<app::Bulle*>(bloc);
      const bool user = genre == QStringLiteral("bulle_user");
      QCOMPARE(bulle->entete(), user ? QStringLiteral("👤 Vous") : QStringLiteral("ϟ Neria"));
      QCOMPARE(bulle->fond(), QColor(user ? "#173047" : "#101925"));
      QCOMPARE(texte_de(bulle), QStringLiteral("corps"));
    }
  }

  void genre_et_statut_donnes_par_le_programme_pas_par_les_textes() {
    Bac bac;
    auto w = bac.fenetre();
    // A card of the program's own may bear any title; its kind is given, not read.
    w->ajouter_carte("🎤", "Toi", "x", app::Statut::compris);
    w->ajouter_bulle(app::Genre::bulle_assistant, "réponse");
    const auto b = blocs(*w);
    QCOMPARE(b.size(), 2);
    auto* badge = b[0]->findChild<QLabel*>(QStringLiteral("badge"));
    QVERIFY(badge != nullptr);
    QCOMPARE(badge->text(), QStringLiteral("COMPRIS"));
    QCOMPARE(badge->palette().color(QPalette::Window), app::Palette().blue);
    QCOMPARE(b[1]->objectName(), QStringLiteral("bulle_assistant"));
    const app::Activite& a = w->activites().back();
    // The bubble was added with only a kind and a text, so emoji, title and status must have been
    // filled in from the kind. Joining them checks all three at once.
    QCOMPARE(a.emoji + a.titre + a.status, QStringLiteral("ϟNeriaTERMINÉE"));
  }

  // "PRESQUE TERMINÉ" must be green although it is not the usual status, so the colour depends on
  // the word being contained, not on equality. Statuses outside the green and yellow rows are
  // blue, "ERREUR" included.
  void couleur_des_badges_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("couleur");
    QTest::newRow("TERMINÉE") << "TERMINÉE"
                              << "green";
    QTest::newRow("défaut") << ""
                            << "green";
    QTest::newRow("EN COURS") << "EN COURS"
                              << "yellow";
    QTest::newRow("COMPRIS") << "COMPRIS"
                             << "blue";
    QTest::newRow("À RÉESSAYER") << "À RÉESSAYER"
                                 << "blue";
    QTest::newRow("ERREUR") << "ERREUR"
                            << "blue";
    QTest::newRow("autre") << "PLUS TARD"
                           << "blue";
    QTest::newRow("contient TERMINÉ") << "PRESQUE TERMINÉ"
                                      << "green";
  }
  void couleur_des_badges() {
    QFETCH(QString, status);
    QFETCH(QString, couleur);
    Bac bac;
    auto w = bac.fenetre();
    // An empty status in the table stands for leaving the argument out, which tests the default
    // value instead of an empty string.
    if (status.isEmpty()) {
      w->ajouter_activite("✨", "Carte", "x");
    } else {
      w->ajouter_activite("✨", "Carte", "x", status);
    }
    auto* badge = blocs(*w).front()->findChild<QLabel*>(QStringLiteral("badge"));
    const app::Palette p;
    const QColor attendu = couleur == "green" ? p.green : couleur == "yellow" ? p.yellow : p.blue;
    QCOMPARE(badge->palette().color(QPalette::Window), attendu);
    QCOMPARE(badge->palette().color(QPalette::WindowText), QColor("#000000"));
  }

  // The rows tell code points from UTF-16 units. With two units per emoji, 200 code points are 400
  // units, so a cut made at 200 units would show only 100 emoji and fail.
  void carte_coupee_a_200_mais_copier_et_parler_ont_tout_data() {
    QTest::addColumn<QString>("motif");  // repeated, one code point each time
    QTest::newRow("accents") << QStringLiteral("àáâ");
    QTest::newRow("emoji, deux unités UTF-16 chacun") << QStringLiteral("🙂🎤");
    QTest::newRow("mélange") << QStringLiteral("a🙂é");
  }
  void carte_coupee_a_200_mais_copier_et_parler_ont_tout() {
    QFETCH(QString, motif);
    Bac bac;
    auto w = bac.fenetre();
    const QList<uint> points = motif.toUcs4();
    QList<uint> tous;
    // Cycles through the pattern to get exactly 250 code points, 50 more than a card shows. With
    // the three-point pattern, the 200 shown are 66 full rounds and two more points, so the cut
    // also falls inside a round.
    for (int i = 0; i < 250; ++i) tous << points[i % points.size()];
    const QString long_texte = QString::fromUcs4(reinterpret_cast<const char32_t*>(tous.constData()), 250);
    w->ajouter_activite("📝", "Note", long_texte);
    QWidget* carte = blocs(*w).front();
    QCOMPARE(carte->objectName(), QStringLiteral("carte"));
    const QString montre = texte_de(carte);
    QCOMPARE(montre.toUcs4(), tous.mid(0, 200));
    // Puts a known other text on the clipboard first; otherwise text left there earlier could hide
    // a copy button that does nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
    QTest::mouseClick(carte->findChild<QWidget*>(QStringLiteral("copier")), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), long_texte);
    QTest::mouseClick(carte->findChild<QWidget*>(QStringLiteral("parler")), Qt::LeftButton);
    // The spoken text is waited for, since it need not have reached the voice when the click
    // returns. The clipboard, by contrast, is compared right after its click.
    QTRY_COMPARE(bac.voix->textes().size(), std::size_t(1));
    QCOMPARE(s(bac.voix->textes().front()), long_texte);
  }

  // The user's sequence that drew bubbles over each other: a long message,
  // other pages that add entries while the feed is hidden, and a return.
  void apres_changements_de_page_aucune_entree_ne_se_chevauche() {
    Bac bac;
    auto w = bac.fenetre();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const QString long_texte =
        QStringLiteral("Une phrase assez longue pour passer à la ligne. ").repeated(13);
    // The sentence has 48 characters with its final space, so 13 repeats make 624. The check keeps
    // the text long if the sentence is edited.
    QVERIFY(long_texte.size() > 600);
    w->ajouter_activite("👤", "Toi", long_texte, "TOI");
    w->ajouter_activite("ϟ", "Neria", QStringLiteral("Bien reçu."));
    // Each round adds an entry while another page is shown, then looks for overlaps twice: on
    // return, and again after one more entry. The short waits let the event loop deliver pending
    // layout work before the rectangles are read.
    for (const char* page : {"securite", "notes", "parametres"}) {
      w->changer_page(QString::fromLatin1(page));
      QTest::qWait(10);
      w->ajouter_activite("🔒", "Sécurité", "Scan terminé - Tout est OK!");
      w->feed()->reconstruire(w->activites());  // a whole redraw while hidden, too
      w->changer_page(QStringLiteral("accueil"));
      QTest::qWait(10);
      QString chevauche = chevauchements(*w);
      QVERIFY2(chevauche.isEmpty(), qPrintable(QStringLiteral("au retour sur %1: ").arg(page) + chevauche));
      w->ajouter_activite("👤", "Toi", QStringLiteral("suivant"), "TOI");
      QTest::qWait(10);
      chevauche = chevauchements(*w);
      QVERIFY2(chevauche.isEmpty(), qPrintable(chevauche));
    }
  }

  // Every block, badge and button inside the visible width of the feed, at
  // the window's minimum size and at full HD; user bubbles against the right.
  void chaque_entree_entiere_dans_le_fil_visible_data() {
    QTest::addColumn<QSize>("taille");
    QTest::newRow("minimum 1250x780") << QSize(1250, 780);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
  }
  void chaque_entree_entiere_dans_le_fil_visible() {
    QFETCH(QSize, taille);
    Bac bac;
    auto w = bac.fenetre();
    w->resize(taille);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTest::qWait(10);
    // Confirms that the window took the requested size. If its minimum grew past 1250x780, the
    // first row would otherwise go on testing a larger window unnoticed.
    QCOMPARE(w->size(), taille);
    w->ajouter_activite("👤", "Toi", QStringLiteral("court"), "TOI");
    // Taken while the short bubble is alone, as the reference for the right edge after long
    // entries arrive.
    const QRect avant = cadre_bulle(*w, 0);
    w->ajouter_activite("ϟ", "Neria", QStringLiteral("Réponse détaillée, avec des mots, ").repeated(30));
    w->ajouter_activite("👤", "Toi", QStringLiteral("Un message de l'utilisateur bien long. ").repeated(20),
                        "TOI");
    w->ajouter_activite(
        "🎤", "Phrase non comprise",
        QStringLiteral("Je n'ai rien reconnu. Vérifie le micro ou écris ton message. ").repeated(4),
        "À RÉESSAYER");
    w->ajouter_activite("👤", "Toi", QStringLiteral("Motsansespacesquinefinitjamais").repeated(12), "TOI");
    QTest::qWait(10);
    QWidget* vue = ::vue(*w);
    // Faults are gathered and checked once at the end, so a failing run lists every piece that
    // sticks out, not just the first.
    QString faute;
    for (QWidget* b : blocs(*w)) {
      QList<QWidget*> morceaux{b};
      for (QWidget* enfant : b->findChildren<QWidget*>()) morceaux << enfant;
      for (QWidget* m : morceaux) {
        QRect r = rect_dans(m, vue);
        // A bubble is judged by the frame it draws, not by its widget's rectangle. r must still
        // hold the widget's viewport position here, because it supplies the shift.
        if (auto* bulle = qobject_cast<app::Bulle*>(m)) r = bulle->cadre().translated(r.topLeft());
        // QRect::right() is left + width - 1, the last column covered. In a viewport 100 wide, 99
        // is the last value allowed, hence >= here.
        if (r.left() < 0 || r.right() >= vue->width())
          faute += QStringLiteral("%1 [%2..%3] hors de [0..%4]\n")
                       .arg(m->objectName())
                       .arg(r.left())
                       .arg(r.right())
                       .arg(vue->width() - 1);
      }
      for (QLabel* l : b->findChildren<QLabel*>()) {
        const QString c = coupe(l);
        if (!c.isEmpty()) faute += c + QLatin1Char('\n');
      }
      // Wrapped texts get the height their lines need at the width they got.
      QList<QWidget*> textes = b->findChildren<QWidget*>(QStringLiteral("texte"));
      // findChildren does not return the block itself, so a bubble, which lays out its own text,
      // has to be added by hand.
      if (qobject_cast<app::Bulle*>(b) != nullptr) textes << b;
      for (QWidget* t : textes) {
        if (t->height() < t->heightForWidth(t->width()))
          faute += QStringLiteral("%1 haut de %2 < %3\n")
                       .arg(t->objectName())
                       .arg(t->height())
                       .arg(t->heightForWidth(t->width()));
      }
      if (auto* bulle = qobject_cast<app::Bulle*>(b);
          bulle != nullptr && !bulle->rect().contains(bulle->cadre()))
        faute += QStringLiteral("bulle dessinée hors de son rang\n");
    }
    QVERIFY2(faute.isEmpty(), qPrintable(faute));
    // The short user bubble kept its right edge when wider entries arrived.
    QCOMPARE(cadre_bulle(*w, 0).right(), avant.right());
    // Index 2 is the long user message, after the short one and the reply. Its right edge must
    // match the short bubble's although their widths differ.
    QCOMPARE(cadre_bulle(*w, 2).right(), avant.right());
    const QString chevauche = chevauchements(*w);
    QVERIFY2(chevauche.isEmpty(), qPrintable(chevauche));
  }

  // Entries added one by one, with old ones dropped along the way, must leave the same blocks and
  // entries as a full rebuild from the final list.
  void fil_mis_a_jour_comme_reconstruit() {
    Bac bac;
    auto w = bac.fenetre();
    // Sixty entries against a limit of 50 leave numbers 10 to 59. Ten is even, so the first is
    // "carte:10"; 59 is odd and titled "Toi", so the last is "bulle_user:59".
    for (int i = 0; i < 60; ++i) {
      w->ajouter_activite("•", i % 2 ? "Toi" : "Carte", QString::number(i), i % 3 ? "TERMINÉE" : "EN COURS");
    }
    QStringList vu_construit;
    for (QWidget* b : blocs(*w)) vu_construit << b->objectName() + ":" + texte_de(b);
    const QStringList vu = entrees(*w);
    w->afficher_activites();
    w->feed()->reconstruire(w->activites());
    QStringList reconstruit;
    for (QWidget* b : blocs(*w)) reconstruit << b->objectName() + ":" + texte_de(b);
    QCOMPARE(vu_construit, reconstruit);
    QCOMPARE(vu, entrees(*w));
    QCOMPARE(vu.size(), 50);
    QCOMPARE(vu.front(), QStringLiteral("carte:10"));
    QCOMPARE(vu.back(), QStringLiteral("bulle_user:59"));
    // Emptied, then one entry: exactly that one block.
    w->nouvelle_conversation(false);
    // With false, the feed must end up with no entry at all, whereas the button in
    // nouvelle_conversation_deux_fois leaves an announcement card.
    w->afficher_activites();
    QVERIFY(blocs(*w).isEmpty());
    QVERIFY(entrees(*w).isEmpty());
    w->ajouter_activite("•", "Carte", "seule");
    QCOMPARE(blocs(*w).size(), 1);
    QCOMPARE(entrees(*w), QStringList{QStringLiteral("carte:seule")});
  }

  void defilement_garde_sa_position() {
    Bac bac;
    auto w = bac.fenetre();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    for (int i = 0; i < 30; ++i) w->ajouter_activite("•", "Carte", QString::number(i));
    auto* barre =
        w->feed()->findChild<QAbstractScrollArea*>(QStringLiteral("activites_canvas"))->verticalScrollBar();
    // A scroll bar clamps its value to its range. A maximum above 200 ensures that 120 is really
    // reached and lies away from the end, so the later comparison proves the view stayed put.
    QVERIFY(barre->maximum() > 200);
    barre->setValue(120);
    w->ajouter_activite("•", "Carte", "encore");
    QCOMPARE(barre->value(), 120);
  }

  void demarrage_avec_historique_ajoute_a_la_plus_recente() {
    Bac bac;
    historique::sauver_conversations(
        bac.chemins.conversations_file(),
        {conversation("20260101100000000002", 2), conversation("20260101090000000001", 1)});
    auto w = bac.fenetre();
    QCOMPARE(w->conversation_id().value(), std::string("20260101100000000002"));
    // The window resumes the first stored conversation but shows none of its messages. They are
    // still in memory: the two stored and the new one make the three read back below.
    QVERIFY(w->activites().empty());
    const auto boutons =
        w->historique_sidebar()->findChildren<app::BoutonPlat*>(QStringLiteral("historique_bouton"));
    QCOMPARE(boutons.size(), 2);
    QCOMPARE(boutons[0]->text(), QStringLiteral("💬  Ancienne"));
    w->_memoriser_message("user", "Nouveau message");
    QVERIFY(w->ecrire_historique());
    const auto relu = historique::charger_conversations(bac.chemins.conversations_file());
    QCOMPARE(relu.front().messages.size(), std::size_t(3));
    QCOMPARE(relu.front().messages.back().texte, std::string("Nouveau message"));
    QCOMPARE(relu.front().titre.value(), std::string("Ancienne"));  // already titled
  }

  // Two windows (two processes in real use) over one history: neither undoes
  // what the other stored.
  void deux_fenetres_sur_un_historique_ne_perdent_rien() {
    Bac bac;
    historique::sauver_conversations(bac.chemins.conversations_file(),
                                     {conversation("20260101090000000001", 1)});
    auto une = bac.fenetre();
    // Opened before the first window creates its conversation, so its own list holds only the old
    // one. Its later write must therefore merge with the file: a plain overwrite would lose "de la
    // première".
    auto autre = bac.fenetre();
    une->nouvelle_conversation();
    une->_memoriser_message("user", "de la première");
    QVERIFY(une->ecrire_historique());
    autre->_memoriser_message("user", "de la seconde");  // to the conversation it started with
    QVERIFY(autre->ecrire_historique());
    const auto relu = historique::charger_conversations(bac.chemins.conversations_file());
    QCOMPARE(relu.size(), std::size_t(2));
    QCOMPARE(relu[0].messages.size(), std::size_t(1));
    QCOMPARE(relu[0].messages[0].texte, std::string("de la première"));
    QCOMPARE(relu[1].id, std::string("20260101090000000001"));
    QCOMPARE(relu[1].messages.size(), std::size_t(2));
    QCOMPARE(relu[1].messages[1].texte, std::string("de la seconde"));
    // The second window took up the first one's conversation in its sidebar.
    QTRY_COMPARE(autre->conversations().size(), std::size_t(2));
    QCOMPARE(autre->historique_sidebar()
                 ->findChildren<app::BoutonPlat*>(QStringLiteral("historique_bouton"))
                 .size(),
             2);
  }

  void ouvrir_montre_tout_puis_la_prochaine_entree_coupe_a_50() {
    Bac bac;
    historique::sauver_conversations(bac.chemins.conversations_file(),
                                     {conversation("2", 3), conversation("1", 80)});
    auto w = bac.fenetre();
    w->changer_page(QStringLiteral("conversations"));
    // The second button belongs to conversation "1", whose 80 messages exceed the feed's limit of
    // 50. Opening shows them all; the limit applies again only when an entry is added.
    QTest::mouseClick(w->historique_sidebar()->findChildren<app::BoutonPlat*>()[1], Qt::LeftButton);
    QCOMPARE(w->conversation_id().value(), std::string("1"));
    QCOMPARE(w->page_courante(), QStringLiteral("accueil"));
    QCOMPARE(entrees(*w).size(), 80);
    QCOMPARE(w->activites()[0].titre, QStringLiteral("Toi"));
    QCOMPARE(w->activites()[0].status, QStringLiteral("TOI"));
    QCOMPARE(w->activites()[1].titre, QStringLiteral("Neria"));
    QCOMPARE(w->activites()[1].time, QStringLiteral("09:11"));
    // Reopening keeps the sidebar order; new messages join that conversation.
    w->_memoriser_message("assistant", "suite");
    QCOMPARE(w->conversations()[1].messages.back().texte, std::string("suite"));
    QCOMPARE(w->conversations()[0].id, std::string("2"));
    w->ajouter_activite("•", "Carte", "x");
    // A single addition takes the feed from 80 entries to 50, so trimming must drop as many as
    // needed, not just one for each entry added.
    QCOMPARE(entrees(*w).size(), 50);
    // An unknown id changes nothing.
    w->ouvrir_conversation("inconnu");
    QCOMPARE(w->conversation_id().value(), std::string("1"));
    QCOMPARE(w->activites().size(), std::size_t(50));
  }

  void nouvelle_conversation_deux_fois() {
    Bac bac;
    auto w = bac.fenetre();
    w->ajouter_activite("•", "Carte", "avant");
    w->changer_page(QStringLiteral("conversations"));
    auto* bouton = enfant<QPushButton>(w.get(), "nouvelle_conversation_button");
    QTest::mouseClick(bouton, Qt::LeftButton);
    // The first click went back to "accueil", so the page holding the button has to be shown again
    // before the second.
    w->changer_page(QStringLiteral("conversations"));
    QTest::mouseClick(bouton, Qt::LeftButton);
    QCOMPARE(w->page_courante(), QStringLiteral("accueil"));
    QCOMPARE(w->conversations().size(), std::size_t(2));
    // Ids are compared as strings, and the newest conversation comes first. Two clicks in quick
    // succession must still give distinct, growing ids.
    QVERIFY(w->conversations()[0].id > w->conversations()[1].id);
    QCOMPARE(w->conversation_id().value(), w->conversations()[0].id);
    QCOMPARE(w->activites().size(), std::size_t(1));
    QCOMPARE(w->activites()[0].titre, QStringLiteral("Nouvelle conversation"));
    QCOMPARE(w->activites()[0].texte, QStringLiteral("Une nouvelle discussion est prête."));
    QVERIFY(w->ecrire_historique());
    const auto relu = historique::charger_conversations(bac.chemins.conversations_file());
    QCOMPARE(relu.size(), std::size_t(2));
    for (const auto& c : relu) {
      QCOMPARE(c.titre.value(), std::string("Nouvelle conversation"));
      QVERIFY(c.messages.empty());  // the card is not a message
    }
  }

  void premier_message_sans_conversation_en_cree_une() {
    Bac bac;
    auto w = bac.fenetre();
    w->ajouter_activite("•", "Carte", "visible avant");
    w->_memoriser_message("user", "  Bonjour\nNeria, comment vas-tu aujourd'hui ?  ");
    QCOMPARE(w->conversations().size(), std::size_t(1));
    // The outer spaces are gone, the line break has become a space, and the rest is cut to 28
    // characters, even inside a word. The sidebar cuts shorter still, to 24 characters after its
    // emoji.
    QCOMPARE(w->conversations()[0].titre.value(), std::string("Bonjour Neria, comment vas-t"));
    // Starting it keeps what the feed showed and adds no announcement.
    QCOMPARE(w->activites().size(), std::size_t(1));
    QCOMPARE(w->activites()[0].texte, QStringLiteral("visible avant"));
    QCOMPARE(w->historique_sidebar()->findChildren<app::BoutonPlat*>().front()->text(),
             QStringLiteral("💬  Bonjour Neria, comment v"));
    // A reply stored first never sets the title.
    Bac bac2;
    auto w2 = bac2.fenetre();
    w2->_memoriser_message("assistant", "Salut");
    w2->_memoriser_message("user", "Titre");
    // The reply left the title open, so the first user message sets it even though it is the
    // second message stored.
    QCOMPARE(w2->conversations()[0].titre.value(), std::string("Titre"));
  }

  void trente_cinq_en_memoire_trente_apres_redemarrage() {
    Bac bac;
    {
      auto w = bac.fenetre();
      // Memory keeps all 35 while the sidebar shows 5 buttons. The enclosing block destroys this
      // window before the next one loads the file, and nothing here calls ecrire_historique(), so
      // the history must have been stored by then.
      for (int i = 0; i < 35; ++i) w->nouvelle_conversation(false);
      QCOMPARE(w->conversations().size(), std::size_t(35));
      QCOMPARE(w->historique_sidebar()->findChildren<app::BoutonPlat*>().size(), 5);
    }
    auto w = bac.fenetre();
    QCOMPARE(w->conversations().size(), std::size_t(30));
  }

  void fichier_objet_ne_donne_aucune_conversation() {
    Bac bac;
    // Valid JSON, but an object where a list of conversations is expected: its fields must not be
    // taken for one conversation. The temporary stream closes at the end of the statement, so the
    // text is on disk before the window opens.
    std::ofstream(bac.chemins.conversations_file()) << R"({"id": "1", "titre": "x", "messages": []})";
    auto w = bac.fenetre();
    QVERIFY(w->conversations().empty());
    QVERIFY(!w->conversation_id());
    QVERIFY(w->historique_sidebar()->findChildren<app::BoutonPlat*>().isEmpty());
  }

  // Memory is the truth: a write that fails loses nothing, says so, and the
  // next one holds everything.
  void fichier_non_inscriptible_garde_tout_en_memoire_et_le_dit() {
    Bac bac;
    historique::sauver_conversations(bac.chemins.conversations_file(), {conversation("1", 1)});
    auto w = bac.fenetre();
    // A folder in the file's place: every write fails.
    std::filesystem::remove(bac.chemins.conversations_file());
    // The inner folder keeps the outer one from being empty, so a plain remove cannot clear the
    // way for a write. That is also why remove_all is needed further down.
    std::filesystem::create_directories(bac.chemins.conversations_file() / "verrou");
    // Set up before the first message is stored, so the error text is caught whichever of the
    // following writes reports it.
    ConsoleCapturee console;
    w->_memoriser_message("user", "perdu ?");
    QCOMPARE(w->conversations()[0].messages.size(), std::size_t(2));
    w->nouvelle_conversation(true);
    QCOMPARE(w->conversations().size(), std::size_t(2));
    QVERIFY(!w->ecrire_historique());
    QVERIFY2(console.texte().find("Historique non sauvegardé") != std::string::npos, console.texte().c_str());
    std::filesystem::remove_all(bac.chemins.conversations_file());
    QVERIFY(w->ecrire_historique());
    const auto relu = historique::charger_conversations(bac.chemins.conversations_file());
    QCOMPARE(relu.size(), std::size_t(2));
    // The conversation created during the failures comes first; the older one follows with its
    // stored message and "perdu ?", all written by this single successful call.
    QCOMPARE(relu[0].id, w->conversation_id().value());
    QCOMPARE(relu[1].messages.back().texte, std::string("perdu ?"));
  }
};

// QTEST_MAIN creates the application object that the windows, clipboard and event loop need. The
// .moc include below it is required because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(FeedTest)
#include "feed_test.moc"
