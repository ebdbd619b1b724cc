// The window frame, the menu, page switching and the dashboard.
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include "app/drawing/orb_canvas.h"
#include "app/pages/parametres_page.h"
#include "fenetre.h"
#include "geometrie.h"

using namespace nerio;
using namespace nerio::test;

namespace {

// The menu rows that are highlighted (gold on dark_card), by page id.
QStringList rangs_surlignes(NerioPro& w) {
  // Highlighting takes two signs, the row's background and its label's text colour. A row where
  // only one is set gets logged, and the background alone decides whether it is returned. The ids
  // come out in the order menu_labels() iterates, which the callers don't depend on since they
  // expect one id or none.
  QStringList out;
  for (const auto& [id, ligne] : w.menu_labels()) {
    const bool fond = ligne.first->fond() == w.couleurs().dark_card;
    const bool texte = ligne.second->palette().color(QPalette::WindowText) == w.couleurs().gold;
    if (fond != texte) qWarning("row %s half highlighted", qPrintable(id));
    if (fond) out << id;
  }
  return out;
}

QStringList pages_visibles(NerioPro& w) {
  QStringList out;
  // Direct children only, so that widgets nested inside a page are not counted as pages.
  // isVisible() also requires every ancestor to be shown, so a window that was not shown would
  // give an empty list.
  for (QWidget* c : w.centre()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (c->isVisible()) out << c->objectName();
  }
  return out;
}

int cercles_fins(const app::OrbeCanvas& c) {
  int n = 0;
  // The condition is a bool added as 0 or 1, so n counts the circles whose thickness is exactly 1.
  // The orb test expects 3 with neon on and 0 with it off.
  for (const auto& e : c.elements()) n += e.genre == app::ElementOrbe::Genre::cercle && e.epaisseur == 1;
  return n;
}

QStringList textes_orbe(const app::OrbeCanvas& c) {
  QStringList out;
  for (const auto& e : c.elements())
    if (e.genre == app::ElementOrbe::Genre::texte) out << e.texte;
  return out;
}

}  // namespace

// Each private slot is a test that Qt Test runs by itself. Each builds its own Bac and window, so
// settings or image files changed in one test don't reach the next.
class WindowTest : public QObject {
  Q_OBJECT
 private slots:
  void demarrage_montre_accueil_seul_surligne() {
    // Bac is declared before the window in each test because locals are destroyed in reverse
    // order: the window goes first, while the settings and folders it was built on still exist.
    Bac bac;
    auto w = bac.fenetre();
    QCOMPARE(w->windowTitle(), QStringLiteral("NERIA — Assistant IA"));
    QCOMPARE(w->size(), QSize(1500, 920));
    QCOMPARE(w->minimumSize(), QSize(1250, 780));
    QCOMPARE(w->page_courante(), QStringLiteral("accueil"));
    QCOMPARE(rangs_surlignes(*w), QStringList{QStringLiteral("accueil")});
    QCOMPARE(pages_visibles(*w), QStringList{QStringLiteral("page_accueil")});
    // The cast gives both sides the same type, which QCOMPARE's template needs.
    QCOMPARE(w->menu_labels().size(), std::size_t(9));
    QCOMPARE(w->menu_labels().at("conversations").second->text(),
             QStringLiteral("  💬 Nouvelle conversation"));
    // Opening the window must by itself neither log an activity nor start a conversation.
    QVERIFY(w->activites().empty());
    QVERIFY(!w->conversation_id());
  }

  void changer_page_surligne_et_montre() {
    QFETCH(QString, page);
    QFETCH(QString, visible);
    Bac bac;
    auto w = bac.fenetre();
    // Twice: choosing the page already shown changes nothing.
    for (int i = 0; i < 2; ++i) {
      w->changer_page(page);
      QCOMPARE(w->page_courante(), page);
      QCOMPARE(rangs_surlignes(*w), QStringList{page});
      // An empty "visible" cell would mean that no page is expected on screen; the four rows below
      // each name one.
      QCOMPARE(pages_visibles(*w), visible.isEmpty() ? QStringList{} : QStringList{visible});
    }
  }
  void changer_page_surligne_et_montre_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("visible");
    QTest::newRow("accueil") << "accueil"
                             << "page_accueil";
    QTest::newRow("conversations") << "conversations"
                                   << "page_conversations";
    QTest::newRow("videos") << "videos"
                            << "page_videos";
    // The object name is page_param, not page_parametres, so the expected name is spelled out in
    // the table instead of being built from the page id.
    QTest::newRow("parametres") << "parametres"
                                << "page_param";
  }

  void clic_sur_un_rang_change_de_page() {
    Bac bac;
    auto w = bac.fenetre();
    // On the label, then on the row's own margin: both reach changer_page.
    QTest::mouseClick(w->menu_labels().at("conversations").second, Qt::LeftButton);
    QCOMPARE(w->page_courante(), QStringLiteral("conversations"));
    QCOMPARE(rangs_surlignes(*w), QStringList{QStringLiteral("conversations")});
    QCOMPARE(pages_visibles(*w), QStringList{QStringLiteral("page_conversations")});
    // The position is relative to the row frame. Without one, mouseClick aims at the widget's
    // centre, where the label could take the click; (3, 3) stays in the corner.
    QTest::mouseClick(w->menu_labels().at("securite").first, Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(w->page_courante(), QStringLiteral("securite"));
    QCOMPARE(rangs_surlignes(*w), QStringList{QStringLiteral("securite")});
    QCOMPARE(pages_visibles(*w), QStringList{QStringLiteral("page_securite")});
    // Right button: nothing.
    QTest::mouseClick(w->menu_labels().at("accueil").second, Qt::RightButton);
    QCOMPARE(w->page_courante(), QStringLiteral("securite"));
  }

  void page_inconnue_ne_surligne_rien() {
    Bac bac;
    auto w = bac.fenetre();
    w->changer_page(QStringLiteral("ailleurs"));
    // An unknown id still clears the previous state: home loses both its highlight and its page,
    // and nothing replaces them.
    QVERIFY(rangs_surlignes(*w).isEmpty());
    QVERIFY(pages_visibles(*w).isEmpty());
  }

  void focus_chat_depuis_une_autre_page() {
    Bac bac;
    auto w = bac.fenetre();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->changer_page(QStringLiteral("conversations"));
    w->focus_chat();
    QCOMPARE(pages_visibles(*w), QStringList{QStringLiteral("page_accueil")});
    // focusWidget() on the window reports which child holds its focus even when the window is not
    // the active one, so this doesn't depend on the desktop granting activation.
    QCOMPARE(w->focusWidget(), enfant<QLineEdit>(w.get(), "entry"));
    // The dashboard's button does the same.
    w->changer_page(QStringLiteral("notes"));
    // Moves the focus off the entry first; otherwise the last check could pass on the focus left
    // by the earlier focus_chat().
    enfant<QWidget>(w.get(), "principal")->setFocus();
    QTest::mouseClick(enfant<QWidget>(w.get(), "parler_button"), Qt::LeftButton);
    QCOMPARE(w->page_courante(), QStringLiteral("accueil"));
    QCOMPARE(w->focusWidget(), enfant<QLineEdit>(w.get(), "entry"));
  }

  void la_saisie_garde_le_focus_quand_l_accueil_reste_affiche() {
    Bac bac;
    auto w = bac.fenetre();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->focus_chat();
    auto* entry = enfant<QLineEdit>(w.get(), "entry");
    QCOMPARE(w->focusWidget(), entry);
    // Storing the first message starts a conversation, which shows the home
    // page again: the user must be able to type the next message at once.
    w->changer_page(QStringLiteral("accueil"));
    // Qt takes the focus away from a widget when it is hidden, so a page switch that hid home and
    // showed it again would fail here.
    QCOMPARE(w->focusWidget(), entry);
    w->nouvelle_conversation(true);
    QCOMPARE(w->focusWidget(), entry);
  }

  // Small things the eye catches: one size for every menu row, never cut;
  // a visible unticked box; the language label clear of its box; agent
  // names in line whether or not a picture loaded; a send button that stays
  // put while the microphone shows "■".
  void details_de_mise_en_page() {
    Bac bac;
    // Done before the window is built, so that one agent has no picture and falls back to its
    // symbol while the other keeps its photo.
    std::filesystem::remove(bac.chemins.images_dir() / "dravo.png");
    auto w = bac.fenetre();
    // This is the window's minimum size, where text is most likely to be cut.
    w->resize(1250, 780);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));

    QList<qreal> tailles;
    for (const auto& [id, ligne] : w->menu_labels()) {
      QLabel* l = ligne.second;
      tailles << l->font().pointSizeF();
      QVERIFY2(coupe(l).isEmpty(), qPrintable(coupe(l)));
      // QFontInfo tells which font is really in use. Where the requested family is missing and
      // gets substituted, 11 points is not demanded, but the equality check below still applies.
      if (QFontInfo(l->font()).family() == l->font().family()) QCOMPARE(l->font().pointSizeF(), 11.0);
    }
    // Counting the entries equal to the first one and getting the whole list back means that the
    // sizes are all the same.
    QCOMPARE(std::count(tailles.begin(), tailles.end(), tailles.front()), tailles.size());

    w->changer_page(QStringLiteral("parametres"));
    // The cast is unchecked: it relies on var_neon() returning a CaseParametre, whose bord() is
    // needed below.
    auto* boite = static_cast<app::CaseParametre*>(w->page_param()->var_neon());
    boite->setChecked(false);
    QTest::qWait(10);
    const QImage image = boite->grab().toImage();
    // Samples the left edge at mid-height, away from the corners: for an image 20 pixels high,
    // that is pixel (1, 10).
    QCOMPARE(image.pixelColor(1, image.height() / 2), boite->bord());
    // A border in either background colour would make the unticked box disappear.
    QVERIFY(boite->bord() != w->couleurs().bg && boite->bord() != w->couleurs().dark_card);

    QLabel* langue = nullptr;
    for (QLabel* l : w->page_param()->findChildren<QLabel*>())
      if (l->text() == QStringLiteral("🌍 Langue du micro et de la voix")) langue = l;
    QVERIFY(langue != nullptr);
    QWidget* rang = langue->parentWidget();
    // Uses the label's position but the size its text needs, since the widget itself may be wider
    // or narrower than the text.
    const QRect texte(rect_dans(langue, rang).topLeft(), taille_utile(langue));
    // QRect::right() is left + width - 1. Text at x = 10 and 100 wide has right() = 109, so the
    // box must start at 117 or later, which leaves 7 free pixels.
    QVERIFY2(texte.right() + 8 <= rect_dans(w->page_param()->langue_var(), rang).left(),
             qPrintable(QStringLiteral("%1 / %2")
                            .arg(texte.right())
                            .arg(rect_dans(w->page_param()->langue_var(), rang).left())));

    const auto y_de = [&](const QString& t) {
      for (QLabel* l : w->tableau()->findChildren<QLabel*>())
        if (l->text() == t) return rect_dans(l, w->tableau()).y();
      // -1 means no label has that text. The check that Sefa is above 0 keeps the Dravo comparison
      // from passing as -1 against -1.
      return -1;
    };
    QCOMPARE(w->findChildren<QLabel*>(QStringLiteral("agent_symbole")).size(), 1);
    QVERIFY(y_de(QStringLiteral("Sefa")) > 0);
    QCOMPARE(y_de(QStringLiteral("Dravo")), y_de(QStringLiteral("Sefa")));
    QCOMPARE(y_de(QStringLiteral("Code")), y_de(QStringLiteral("Vidéo")));

    w->changer_page(QStringLiteral("accueil"));
    QTest::qWait(10);
    // Both rectangles are in window coordinates and taken before capture starts, so a shift of any
    // parent layout would show up too.
    const QRect envoi = rect_dans(w->barre()->send_button(), w.get());
    const QRect micro = rect_dans(w->barre()->micro_button(), w.get());
    w->barre()->set_capture(true);
    QTest::qWait(10);
    QCOMPARE(rect_dans(w->barre()->send_button(), w.get()), envoi);
    QCOMPARE(rect_dans(w->barre()->micro_button(), w.get()), micro);
    w->barre()->set_capture(false);
  }

  void boutons_des_agents() {
    Bac bac;
    auto w = bac.fenetre();
    QTest::mouseClick(enfant<QWidget>(w.get(), "ouvrir_videos"), Qt::LeftButton);
    QCOMPARE(rangs_surlignes(*w), QStringList{QStringLiteral("videos")});
    QTest::mouseClick(enfant<QWidget>(w.get(), "ouvrir_recherche"), Qt::LeftButton);
    QCOMPARE(rangs_surlignes(*w), QStringList{QStringLiteral("recherche")});
    QCOMPARE(w->tableau()->agent_photos().size(), std::size_t(2));
    // With the images in place both agents have a photo, each scaled to 52 by 52.
    for (const QImage& p : w->tableau()->agent_photos()) QCOMPARE(p.size(), QSize(52, 52));
  }

  void colonnes_laterales_gardent_leur_largeur() {
    Bac bac;
    auto w = bac.fenetre();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    for (const QSize taille : {QSize(1250, 780), QSize(1500, 920), QSize(1900, 1100)}) {
      w->resize(taille);
      // A resize is laid out through the event loop, so the first check retries; once it holds,
      // the others can be plain comparisons.
      QTRY_COMPARE(w->sidebar()->width(), 235);
      QCOMPARE(w->dashboard()->width(), 445);
      // The centre takes all that the side columns leave: 1250 - 235 - 445 = 570, then 820 and
      // 1220.
      QCOMPARE(w->centre()->width(), taille.width() - 235 - 445);
      QCOMPARE(w->sidebar()->height(), taille.height());
    }
  }

  void bouton_google_image_ou_texte() {
    {
      Bac bac;
      auto w = bac.fenetre();
      QVERIFY(w->google_button_photo());
      QVERIFY(w->google_button()->a_image());
      // The button must be exactly 14 pixels taller than its picture: a 40-pixel picture gives 54.
      QCOMPARE(w->google_button()->sizeHint().height(), w->google_button_photo()->height() + 12 + 2);
    }
    // Two ways to have no picture, with the same expected result: the file is absent, or it exists
    // but can't be decoded.
    for (bool corrompu : {false, true}) {
      Bac bac(false);
      if (corrompu) {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the window reads them.
        std::ofstream(bac.chemins.images_dir() / "google_signin_official.png") << "pas une image";
      }
      auto w = bac.fenetre();
      QVERIFY(!w->google_button_photo());
      QVERIFY(!w->google_button()->a_image());
      QCOMPARE(w->google_button()->text(), QStringLiteral("Continuer avec Google"));
      // The agents fall back to their symbols.
      QVERIFY(w->tableau()->agent_photos().empty());
      QCOMPARE(w->findChildren<QLabel*>(QStringLiteral("agent_symbole")).size(), 2);
    }
  }

  void horloge_et_date() {
    Bac bac;
    auto w = bac.fenetre();
    auto* heure = enfant<QLabel>(w.get(), "heure_label");
    auto* date = enfant<QLabel>(w.get(), "date_label");
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(heure->text()).hasMatch());
    // English names from the C library, whatever the toolkit's locale.
    const QRegularExpression forme(QStringLiteral(
        "^(Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday) \\d\\d "
        "(January|February|March|April|May|June|July|August|September|October|November|December) \\d{4}$"));
    QVERIFY2(forme.match(date->text()).hasMatch(), qPrintable(date->text()));
    // It keeps ticking on another page.
    w->changer_page(QStringLiteral("conversations"));
    const QString avant = heure->text();
    // The text includes seconds, so it changes about once a second; 2500 ms leaves room for a late
    // tick.
    QTRY_VERIFY_WITH_TIMEOUT(heure->text() != avant, 2500);
  }

  void choix_de_langue_rapide() {
    Bac bac;
    bac.settings->modifier_config("langue", "it");
    auto w = bac.fenetre();
    auto* box = enfant<QComboBox>(w.get(), "quick_langue");
    QCOMPARE(box->currentText(), QStringLiteral("Italiano"));
    QCOMPARE(box->count(), 6);
    QCOMPARE(box->isEditable(), false);
    const int deutsch = box->findText(QStringLiteral("Deutsch"));
    box->setCurrentIndex(deutsch);
    // setCurrentIndex() doesn't emit activated, which Qt keeps for choices made by the user, so
    // the test emits it to imitate one.
    emit box->activated(deutsch);
    QCOMPARE(enfant<QLabel>(w.get(), "status_label")->text(), QStringLiteral("Micro prêt • Deutsch"));
    QCOMPARE(bac.settings->langue(), std::string("de"));
    // Reads the file again, to show that the choice was saved and not only kept in memory.
    QCOMPARE(load_config(bac.chemins.config_file())["langue"].get<std::string>(), std::string("de"));
    // The settings page's box shows the same choice, and follows any later change.
    auto* page = enfant<QComboBox>(w.get(), "langue_var");
    QCOMPARE(page->currentText(), QStringLiteral("Deutsch"));
    bac.settings->modifier_config("langue", "xx");
    QCOMPARE(page->currentText(), QStringLiteral("Français"));
    QCOMPARE(box->currentText(), QStringLiteral("Français"));
  }

  void langue_inconnue_montre_francais() {
    Bac bac;
    bac.settings->modifier_config("langue", "xx");
    auto w = bac.fenetre();
    QCOMPARE(enfant<QComboBox>(w.get(), "quick_langue")->currentText(), QStringLiteral("Français"));
    QCOMPARE(bac.settings->langue(), std::string("xx"));  // untouched until a choice
    // The status still has its start-up text: falling back to Français for display doesn't count
    // as choosing a language.
    QCOMPARE(enfant<QLabel>(w.get(), "status_label")->text(), QStringLiteral("Prêt"));
  }

  void orbe_neon_portrait_et_ecoute() {
    Bac bac(false);
    // Set before the window is built, because that is when the listening state is read.
    bac.settings->modifier_config("ecoute_auto", false);
    auto w = bac.fenetre();
    const auto& c = *w->tableau()->canvas();
    QCOMPARE(cercles_fins(c), 3);
    QVERIFY(textes_orbe(c).contains(QStringLiteral("ϟ")));  // no portrait file yet
    QVERIFY(textes_orbe(c).contains(QStringLiteral("○ OFF")));
    // listening follows the value read at start-up only.
    bac.settings->modifier_config("ecoute_auto", true);
    bac.settings->modifier_config("neon", false);
    // Taken after both settings changed, so a higher count means a redraw that already saw neon
    // off.
    const int n = c.redessins();
    QTRY_VERIFY(c.redessins() > n);
    QCOMPARE(cercles_fins(c), 0);
    QVERIFY(textes_orbe(c).contains(QStringLiteral("○ OFF")));
    // The portrait shows from the next tick once its file is there.
    std::filesystem::copy_file(std::filesystem::path(NERIA_IMAGES_DIR) / "neria-original.png",
                               bac.chemins.images_dir() / "neria-original.png");
    QTRY_VERIFY(w->tableau()->portrait().has_value());
    // Loading the portrait and drawing it are waited for separately, as the image element only
    // appears once the orb is redrawn.
    QTRY_VERIFY(std::any_of(c.elements().begin(), c.elements().end(),
                            [](const auto& e) { return e.genre == app::ElementOrbe::Genre::image; }));
    QCOMPARE(w->tableau()->portrait()->size(), QSize(210, 210));
    QVERIFY(!textes_orbe(c).contains(QStringLiteral("ϟ")));
  }

  void orbe_redessine_seulement_sur_accueil() {
    Bac bac;
    auto w = bac.fenetre();
    const auto& c = *w->tableau()->canvas();
    w->changer_page(QStringLiteral("conversations"));
    // Counted after leaving home. The clock then proves that a tick passed, so an equal count
    // means the redraw was skipped and not that the timer stood still.
    const int n = c.redessins();
    auto* heure = enfant<QLabel>(w.get(), "heure_label");
    const QString avant = heure->text();
    QTRY_VERIFY_WITH_TIMEOUT(heure->text() != avant, 2500);  // ticks did run
    QCOMPARE(c.redessins(), n);
    w->changer_page(QStringLiteral("accueil"));
    QTRY_VERIFY(c.redessins() > n);
  }
};

// QTEST_MAIN supplies main() and the application object that widgets need. The .moc include below
// it is required because a Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
