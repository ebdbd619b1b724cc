// The Google sign-in from the window: the welcome dialog, its status line,
// the sidebar button, and whole flows against the local OAuth peer with a
// test browser that follows the consent page by itself.
#include <QLabel>
#include <filesystem>
#include <memory>
#include <optional>

#include "auth/google_sign_in.h"
#include "fenetre.h"
#include "peers/oauth_peer.h"
#include "testkit/env.h"

using namespace nerio;
using namespace nerio::test;
namespace fs = std::filesystem;

namespace {

// The resting green is spelled out here, while the tests take the red and blue of later states
// from the window's couleurs().
const QColor VERT_STATUT("#2bec9c");
const QString STATUT_DEPART = QStringLiteral("🔒 Connexion sécurisée par Google");
const QString STATUT_NAVIGATEUR = QStringLiteral("🌐 Termine la connexion dans ton navigateur...");

// Reads the label's palette, so the colour checks compare what the dialog set there and not
// rendered pixels.
QColor couleur_de(const QLabel* l) {
  return l->palette().color(QPalette::WindowText);
}

// A window over a scratch folder whose browser is the test browser and whose
// Google provider and userinfo are the local peer.
struct Banc {
  Bac bac;
  peers::OAuthPeer peer;
  // Shared, because the opener built in fenetre() is given the pointer too while the test goes on
  // using nav to hold back, release and list visits.
  std::shared_ptr<peers::NavigateurTest> nav = std::make_shared<peers::NavigateurTest>();
  // Must stay below peer: members are built in declaration order, and this initializer calls
  // peer.userinfo().
  VariableEnv userinfo{"NERIA_USERINFO_URL", peer.userinfo()};

  // With client false no Google client file is written, which is the state fichier_client_absent
  // needs; images is handed straight to the Bac.
  explicit Banc(bool client = true, bool images = true) : bac(images) {
    if (client) peer.ecrire_client(bac.chemins.private_dir / auth::GOOGLE_CLIENT_FILE);
  }
  fs::path jeton() const { return bac.chemins.private_dir / auth::GOOGLE_TOKEN_FILE; }
  // Takes the scratch folder's services and replaces the browser opener alone. Declare the Banc
  // before the window, as the tests do: locals die in reverse order, so the window goes while its
  // folder and peer still exist.
  std::unique_ptr<NerioPro> fenetre() {
    ServicesNerio s = bac.services();
    s.ouvrir_url = [ouvre = peers::NavigateurTest::ouvreur(nav)](const std::string& page) {
      return platform::Ouverture{ouvre(page), {}};
    };
    return bac.fenetre(std::move(s));
  }
  // The window with its welcome dialog open.
  std::unique_ptr<NerioPro> fenetre_et_dialogue() {
    // Opens the dialog by a direct call, without waiting for the start-up timer, which can still
    // fire once a test turns the event loop. A missing dialog ends in qFatal because QVERIFY
    // returns no value and cannot be used in a function that returns a pointer.
    auto w = fenetre();
    w->afficher_connexion_demarrage();
    if (!w->login_popup()) qFatal("welcome dialog missing");
    return w;
  }
};

}  // namespace

// Each test builds its own Banc and window, so tokens, visits and peer answers do not carry over.
// Expected changes are awaited with QTRY macros, which turn the event loop; things that must not
// happen are checked after a fixed wait.
class ConnexionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    // Never the keyring of the person running the tests: no session bus,
    // unless the keyring script started one of its own.
    if (!qEnvironmentVariableIsSet("NERIA_TEST_KEYRING")) {
      // An address that leads nowhere is set rather than the variable removed, since D-Bus clients
      // without one look for a session bus by other means. One of those goes through the X
      // display, hence the next line; QTEST_MAIN has already created the application by then.
      qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/neria-test-bus");
      qunsetenv("DISPLAY");
    }
  }

  void sans_jeton_le_dialogue_s_ouvre_une_demi_seconde_apres_le_demarrage() {
    Banc b;
    auto w = b.fenetre();
    QVERIFY(!w->login_popup());  // only once the event loop runs
    // The five seconds are a ceiling for slow machines; the wait ends as soon as the dialog
    // exists, so the exact delay is not measured.
    QTRY_VERIFY_WITH_TIMEOUT(w->login_popup(), 5000);
    QVERIFY(w->login_popup()->isVisible());
    QCOMPARE(w->login_popup()->windowModality(), Qt::ApplicationModal);
    QCOMPARE(w->login_popup()->parentWidget(), w.get());  // kept above the main window
    QCOMPARE(w->page_courante(), QStringLiteral("accueil"));
  }

  void avec_jeton_aucun_dialogue_ni_au_demarrage_ni_sur_demande() {
    Banc b;
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // window is built. Its text is no real token: the file being there is enough for
    // est_connecte().
    std::ofstream(b.jeton()) << "n'importe quelle forme";
    auto w = b.fenetre();
    QVERIFY(w->est_connecte());
    // Long enough to pass the half-second start-up delay, so a dialog wrongly scheduled would have
    // appeared.
    QTest::qWait(900);
    QVERIFY(!w->login_popup());
    w->afficher_connexion_demarrage();
    QVERIFY(!w->login_popup());
  }

  void dialogue_ouvert_une_seule_fois() {
    Banc b;
    auto w = b.fenetre_et_dialogue();
    // A QPointer turns null if the dialog is destroyed, so a replacement would fail the comparison
    // below even at the same address.
    QPointer<app::DialogueConnexion> premier = w->login_popup();
    w->afficher_connexion_demarrage();
    QTest::qWait(700);  // the start-up timer too
    QCOMPARE(w->login_popup(), premier);
    // Counts the window's children as well, because login_popup() can only ever show one of them.
    QCOMPARE(w->findChildren<app::DialogueConnexion*>().size(), 1);
  }

  void dialogue_textes_taille_et_disposition() {
    QFETCH(bool, images);
    Banc b(true, images);
    auto w = b.fenetre_et_dialogue();
    app::DialogueConnexion* d = w->login_popup();
    QVERIFY(QTest::qWaitForWindowExposed(d));
    QCOMPARE(d->windowTitle(), QStringLiteral("Bienvenue dans Neria"));
    QCOMPARE(d->size(), QSize(520, 590));
    // Equal minimum and maximum sizes mean the user cannot resize the dialog.
    QCOMPARE(d->minimumSize(), d->maximumSize());
    QCOMPARE(w->login_status().data(), d->login_status());
    QCOMPARE(d->login_status()->text(), STATUT_DEPART);
    QCOMPARE(couleur_de(d->login_status()), VERT_STATUT);
    QCOMPARE(d->google_button()->a_image(), images);
    QCOMPARE(d->google_button()->text(), images ? QString() : QStringLiteral("Continuer avec Google"));
    QStringList textes;
    for (QLabel* l : d->findChildren<QLabel*>()) textes << l->text();
    for (const char* t : {"⚡  NERIA  ✨", "Ton assistant IA, partout avec toi", "👋  Bienvenue !",
                          "Neria ne voit jamais ton mot de passe Google."})
      QVERIFY2(textes.contains(QString::fromUtf8(t)), t);
    QCOMPARE(d->plus_tard()->text(), QStringLiteral("Continuer plus tard"));
    QVERIFY(d->plus_tard()->font().underline());

    // Top to bottom, inside the dialog, none over another.
    const QList<QWidget*> ordre = {d->findChild<QWidget*>(QStringLiteral("login_bande")),
                                   d->findChild<QWidget*>(QStringLiteral("login_invitation")),
                                   d->google_button(), d->login_status(), d->plus_tard()};
    int bas = -1;
    for (QWidget* x : ordre) {
      QVERIFY(x != nullptr);
      // Positions are mapped to the dialog's coordinates, since pos() is relative to the direct
      // parent and the widgets may be nested.
      const QRect r(x->mapTo(d, QPoint(0, 0)), x->size());
      QVERIFY2(d->rect().contains(r), qPrintable(x->objectName()));
      QVERIFY2(r.top() >= bas, qPrintable(x->objectName()));
      // A widget narrower than its size hint could cut off its text.
      QVERIFY(x->width() >= x->sizeHint().width());
      bas = r.bottom();
    }
  }
  // Qt Test finds this slot by its _data suffix and runs the test once per row; column names and
  // types must match the QFETCH lines.
  void dialogue_textes_taille_et_disposition_data() {
    QTest::addColumn<bool>("images");
    QTest::newRow("avec l'image Google") << true;
    QTest::newRow("sans image") << false;
  }

  void continuer_plus_tard_ferme_sans_rien_enregistrer() {
    Banc b;
    auto w = b.fenetre_et_dialogue();
    QTest::mouseClick(w->login_popup()->plus_tard(), Qt::LeftButton);
    QTRY_VERIFY(!w->login_popup());
    // The status label goes with the dialog, so whoever reports a status must expect null here.
    QVERIFY(!w->login_status());
    QVERIFY(w->activites().empty());
    QVERIFY(!fs::exists(b.jeton()));
    QVERIFY(b.nav->visites().empty());
  }

  // Escape and the close box do what "Continuer plus tard" does.
  void echap_ferme_le_dialogue() {
    Banc b;
    auto w = b.fenetre_et_dialogue();
    QTest::keyClick(w->login_popup(), Qt::Key_Escape);
    QTRY_VERIFY(!w->login_popup());
    w->afficher_connexion_demarrage();
    QVERIFY(w->login_popup());
    // Shows that the closed dialog was deleted and not merely hidden, as findChildren would count
    // a hidden one too.
    QCOMPARE(w->findChildren<app::DialogueConnexion*>().size(), 1);
  }

  void fichier_client_absent() {
    Banc b(false);
    auto w = b.fenetre();
    QTRY_VERIFY_WITH_TIMEOUT(w->login_popup(), 5000);  // the start-up dialog
    QTest::mouseClick(w->login_popup()->google_button(), Qt::LeftButton);
    // Checked with no wait: the missing file is reported during the click itself, before any
    // browser step.
    QCOMPARE(w->login_status()->text(), QStringLiteral("⚠️ Configuration Google manquante"));
    QCOMPARE(couleur_de(w->login_status()), w->couleurs().red);
    QVERIFY(w->google_button()->isEnabled());
    // From the sidebar, without a dialog: nothing visible happens.
    w->login_popup()->close();
    QTRY_VERIFY(!w->login_popup());
    QTest::mouseClick(w->google_button(), Qt::LeftButton);
    // Nothing signals that nothing happened, so a short wait gives a late effect time to show.
    QTest::qWait(200);
    QVERIFY(w->google_button()->isEnabled());
    QVERIFY(w->activites().empty());
    QVERIFY(!w->login_popup());
    QVERIFY(b.nav->visites().empty());
  }

  void succes_ecrit_le_jeton_ferme_le_dialogue_sans_entree() {
    Banc b;
    auto w = b.fenetre_et_dialogue();
    ConsoleCapturee console;
    // Must come before the click: a browser left free could finish the flow before the pending
    // state is checked.
    b.nav->retenir();
    QTest::mouseClick(w->login_popup()->google_button(), Qt::LeftButton);
    // While the browser step is pending.
    QCOMPARE(w->login_status()->text(), STATUT_NAVIGATEUR);
    QCOMPARE(couleur_de(w->login_status()), w->couleurs().blue);
    // During a flow the sidebar button is disabled while the dialog's own stays enabled, which is
    // why other tests take the sidebar button's return as the end of the flow.
    QVERIFY(!w->google_button()->isEnabled());
    QVERIFY(w->login_popup()->google_button()->isEnabled());
    b.nav->liberer();
    QTRY_VERIFY_WITH_TIMEOUT(!w->login_popup(), 10000);
    QVERIFY(!w->login_status());
    QVERIFY(w->google_button()->isEnabled());
    QVERIFY(w->activites().empty());
    QVERIFY(w->est_connecte());
    QCOMPARE(b.peer.jetons_emis().size(), std::size_t(1));
    const std::string fichier = lire_fichier(b.jeton()).value_or("");
    if (qEnvironmentVariableIsSet("NERIA_TEST_KEYRING")) {
      // Sealed with the keyring's key: neither token is in the file.
      QVERIFY(fichier.find(b.peer.jetons_emis()[0]) == std::string::npos);
      QVERIFY(fichier.find("rafraichir") == std::string::npos);
      QCOMPARE(console.texte(), std::string());
    } else {
      // No keyring: owner-only, and the console says so.
#ifndef _WIN32
      QCOMPARE(fs::status(b.jeton()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
#endif
      QVERIFY(console.texte().find("google_token.json") != std::string::npos);
    }
  }

  // Enums travel through the table as int, which needs no meta-type registration, and are cast
  // back here.
  void echec_en_rouge_dans_le_dialogue() {
    QFETCH(int, consentement);
    QFETCH(int, userinfo);
    QFETCH(QString, message);
    QFETCH(bool, jeton);
    Banc b;
    b.peer.consentement({static_cast<peers::Consentement::Genre>(consentement)});
    b.peer.reponse_userinfo({static_cast<peers::ReponseUserinfo::Genre>(userinfo), 401});
    auto w = b.fenetre_et_dialogue();
    ConsoleCapturee console;
    QTest::mouseClick(w->login_popup()->google_button(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w->google_button()->isEnabled(), 10000);
    QVERIFY(w->login_popup() && w->login_popup()->isVisible());
    QCOMPARE(w->login_status()->text(), QStringLiteral("⚠️ ") + message);
    QCOMPARE(couleur_de(w->login_status()), w->couleurs().red);
    // With the dialog open the failure shows in its status line only; the activity feed stays
    // empty.
    QVERIFY(w->activites().empty());
    QCOMPARE(fs::exists(b.jeton()), jeton);
    QVERIFY(console.texte().find("Connexion Google : ") != std::string::npos);
  }
  void echec_en_rouge_dans_le_dialogue_data() {
    QTest::addColumn<int>("consentement");
    QTest::addColumn<int>("userinfo");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("jeton");
    const int profil = static_cast<int>(peers::ReponseUserinfo::Genre::Profil);
    using C = peers::Consentement::Genre;
    QTest::newRow("consentement refusé")
        << static_cast<int>(C::Refus) << profil << QString::fromUtf8(auth::MESSAGE_REFUS) << false;
    QTest::newRow("vérificateur qui ne correspond pas")
        << static_cast<int>(C::CodeDUnAutre) << profil << QString::fromUtf8(auth::MESSAGE_GENERAL) << false;
    // Consent is granted, so the token is obtained and written; the profile request then gets 401.
    // The message is the general one, yet the file remains, hence true in the last column.
    QTest::newRow("userinfo 401: le jeton reste")
        << static_cast<int>(C::Accord) << static_cast<int>(peers::ReponseUserinfo::Genre::Statut)
        << QString::fromUtf8(auth::MESSAGE_GENERAL) << true;
  }

  void dialogue_ferme_pendant_le_flux_l_echec_va_dans_le_fil() {
    Banc b;
    b.peer.consentement(peers::Consentement::refus());
    auto w = b.fenetre_et_dialogue();
    ConsoleCapturee console;
    // Holding the browser back makes sure the refusal arrives after the dialog has closed.
    b.nav->retenir();
    QTest::mouseClick(w->login_popup()->google_button(), Qt::LeftButton);
    QTest::mouseClick(w->login_popup()->plus_tard(), Qt::LeftButton);
    QTRY_VERIFY(!w->login_popup());
    b.nav->liberer();
    QTRY_VERIFY_WITH_TIMEOUT(w->google_button()->isEnabled(), 10000);
    // With no status label left, the same refusal message becomes a single entry in the feed.
    QCOMPARE(w->activites().size(), std::size_t(1));
    const app::Activite& a = w->activites().front();
    QCOMPARE(a.emoji, QStringLiteral("⚠️"));
    QCOMPARE(a.titre, QStringLiteral("Connexion"));
    QCOMPARE(a.texte, QString::fromUtf8(auth::MESSAGE_REFUS));
    QCOMPARE(a.status, QStringLiteral("ERREUR"));
  }

  void depuis_la_sidebar_sans_dialogue_le_succes_ne_montre_rien() {
    Banc b;
    auto w = b.fenetre();
    // The start-up dialog is awaited and closed first, so that it cannot open in the middle of the
    // sidebar flow.
    QTRY_VERIFY_WITH_TIMEOUT(w->login_popup(), 5000);
    w->login_popup()->close();
    QTRY_VERIFY(!w->login_popup());
    ConsoleCapturee console;
    b.nav->retenir();
    QTest::mouseClick(w->google_button(), Qt::LeftButton);
    QVERIFY(!w->google_button()->isEnabled());
    b.nav->liberer();
    QTRY_VERIFY_WITH_TIMEOUT(w->google_button()->isEnabled(), 10000);
    QVERIFY(w->est_connecte());
    QVERIFY(w->activites().empty());
    QVERIFY(!w->login_popup());
    // Signed in, the button stays available and a new flow replaces the token.
    const std::string avant = lire_fichier(b.jeton()).value_or("");
    QTest::mouseClick(w->google_button(), Qt::LeftButton);
    // The click disables the button at once, as checked above for the first flow, so this waits
    // for the second flow's real end.
    QTRY_VERIFY_WITH_TIMEOUT(w->google_button()->isEnabled(), 10000);
    QCOMPARE(b.peer.jetons_emis().size(), std::size_t(2));
    // Comparing whole file contents works whether the token is stored sealed or readable.
    QVERIFY(lire_fichier(b.jeton()).value_or("") != avant);
  }
};

// QTEST_MAIN creates the QApplication that widgets need; the moc file is included below because
// the Q_OBJECT class lives in a .cpp.
QTEST_MAIN(ConnexionTest)
#include "connexion_test.moc"
