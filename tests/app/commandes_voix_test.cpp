// Hands-free use through the window's operations: the voice silenced, the
// global key held to talk, the key's field on the settings page, the tray.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "app/window/zone_notification.h"
#include "engine/startup.h"
#include "engine/system_actions.h"
#include "fenetre.h"
#include "testkit/env.h"
#include "testkit/noyau_branche.h"

using namespace nerio;
using namespace nerio::test;
using namespace std::chrono_literals;

namespace {

// A microphone that records until it is told the phrase is over (or 5 s).
struct Micro {
  std::mutex m;
  std::condition_variable cv;
  int ecoutes = 0;
  int fins = 0;
  int avec_la_phrase = 0;  // asked to end with the phrase (a tap, a click)
  bool fini = false;

  std::string ecouter() {
    std::unique_lock lock(m);
    ++ecoutes;
    fini = false;
    cv.notify_all();
    cv.wait_for(lock, 5s, [&] { return fini; });
    return "ouvre youtube";
  }
  void finir() {
    std::lock_guard lock(m);
    ++fins;
    fini = true;
    cv.notify_all();
  }
  void finir_avec_la_phrase() {
    std::lock_guard lock(m);
    ++avec_la_phrase;
  }
  int nombre_avec_la_phrase() {
    std::lock_guard lock(m);
    return avec_la_phrase;
  }
  int nombre_ecoutes() {
    std::lock_guard lock(m);
    return ecoutes;
  }
  int nombre_fins() {
    std::lock_guard lock(m);
    return fins;
  }
};

struct Banc {
  Bac bac;
  // Never destroyed, as in the program: a detached reply thread may still
  // hold them after the test (the microphone's phrase is answered late).
  SansActions& actions = *new SansActions;
  Noyau* noyau = new Noyau(Noyau::Options{bac.chemins, &actions});
  std::shared_ptr<std::atomic<int>> arrets = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<Micro> micro = std::make_shared<Micro>();

  ServicesNerio services() {
    ServicesNerio s = bac.services();
    s.settings = &noyau->settings;
    s.repondre = [m = &noyau->moteur](const std::string& t) -> std::optional<std::string> {
      return m->repondre(t);
    };
    s.arreter_voix = [a = arrets] { ++*a; };
    s.ecouter = [m = micro](int) { return m->ecouter(); };
    s.finir_ecoute = [m = micro] { m->finir(); };
    s.finir_avec_la_phrase = [m = micro] { m->finir_avec_la_phrase(); };
    return s;
  }
};

void envoyer(NerioPro& w, const QString& texte) {
  auto* entry = enfant<QLineEdit>(&w, "entry");
  entry->setText(texte);
  QTest::keyClick(entry, Qt::Key_Return);
}

QAction* action(NerioPro& w, const char* nom) {
  auto* a = w.zone()->menu()->findChild<QAction*>(QString::fromUtf8(nom));
  if (a == nullptr) qFatal("action %s missing", nom);
  return a;
}

}  // namespace

class CommandesVoixTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    qunsetenv("MIMO_API_KEY");
    qputenv("MIMO_API_BASE", "http://127.0.0.1:9");
  }

  void echap_le_bouton_et_stop_font_taire_la_voix_et_stop_n_a_pas_de_reponse() {
    Banc b;
    auto w = b.bac.fenetre(b.services());
    w->nouvelle_conversation(false);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(enfant<QLineEdit>(w.get(), "entry"), Qt::Key_Escape);
    QCOMPARE(b.arrets->load(), 1);
    auto* arret = enfant<QAbstractButton>(w.get(), "arret_voix");
    QCOMPARE(arret->text(), QStringLiteral("⏹"));
    // Beside the orb: inside it, clear of nothing else.
    auto* orbe = w->tableau()->canvas();
    QVERIFY(orbe->rect().contains(QRect(arret->pos(), arret->size())));
    QVERIFY(arret->isVisible());
    QTest::mouseClick(arret, Qt::LeftButton);
    QCOMPARE(b.arrets->load(), 2);

    for (const QString& m : {QStringLiteral("Stop !"), QStringLiteral("tais-toi"), QStringLiteral("silence")})
      envoyer(*w, m);
    QCOMPARE(b.arrets->load(), 5);
    // A real question afterwards is answered: the three had no reply at all.
    envoyer(*w, QStringLiteral("bonjour"));
    QTRY_COMPARE(b.bac.voix->textes().size(), std::size_t(1));
    const auto& messages = w->conversations()[0].messages;
    QCOMPARE(messages.size(), std::size_t(5));
    for (std::size_t i = 0; i < 4; ++i) QCOMPARE(messages[i].role, std::string("user"));
    QCOMPARE(messages[4].role, std::string("assistant"));
  }

  void touche_tenue_finit_la_phrase_au_relachement_un_appui_court_laisse_l_ecoute() {
    Banc b;
    auto w = b.bac.fenetre(b.services());
    // Held: the voice goes quiet, the microphone opens, and letting go ends the phrase.
    w->micro_appuye();
    QCOMPARE(b.arrets->load(), 1);
    QTRY_COMPARE(b.micro->nombre_ecoutes(), 1);
    QVERIFY(w->micro_en_cours());
    QTest::qWait(500);
    w->micro_relache();
    QCOMPARE(b.micro->nombre_fins(), 1);
    QTRY_VERIFY(!w->micro_en_cours());
    QTRY_COMPARE(
        static_cast<int>(std::count_if(w->activites().begin(), w->activites().end(),
                                       [](const app::Activite& a) { return a.titre == "Tu as dit"; })),
        1);
    // Held, the phrase's end did not end it: only the release did.
    QCOMPARE(b.micro->nombre_avec_la_phrase(), 0);
    // Tapped: listening goes on past the release, until the phrase ends.
    w->micro_appuye();
    QCOMPARE(b.arrets->load(), 2);
    w->micro_relache();
    QCOMPARE(b.micro->nombre_avec_la_phrase(), 1);
    QTRY_COMPARE(b.micro->nombre_ecoutes(), 2);
    QTest::qWait(100);
    QCOMPARE(b.micro->nombre_fins(), 1);
    QVERIFY(w->micro_en_cours());
    b.micro->finir();
    QTRY_VERIFY(!w->micro_en_cours());
    // A click on the microphone: silence first, and the phrase ends it.
    QTest::mouseClick(enfant<QAbstractButton>(w.get(), "micro_button"), Qt::LeftButton);
    QCOMPARE(b.arrets->load(), 3);
    QCOMPARE(b.micro->nombre_avec_la_phrase(), 2);
    QTRY_COMPARE(b.micro->nombre_ecoutes(), 3);
    b.micro->finir();
    QTRY_VERIFY(!w->micro_en_cours());
  }

  void le_champ_enregistre_la_combinaison_et_dit_pourquoi_elle_ne_marche_pas() {
    // No X server here: the real global key says so.
    VariableEnv sans_x("DISPLAY", nullptr);
    VariableEnv sans_wayland("WAYLAND_DISPLAY", nullptr);
    Banc b;
    auto services = b.services();
    services.raccourci = [](platform::RaccourciGlobal::Rappel r) {
      return std::make_unique<platform::RaccourciGlobal>(std::move(r));
    };
    auto w = b.bac.fenetre(std::move(services));
    w->changer_page(QStringLiteral("parametres"));
    auto* bouton = enfant<QPushButton>(w.get(), "bouton_raccourci");
    auto* statut = enfant<QLabel>(w.get(), "statut_raccourci");
    QCOMPARE(bouton->text(), QStringLiteral("Ctrl+Alt+Espace"));
    QVERIFY2(statut->text().startsWith(QStringLiteral("⚠️ Aucun serveur X")), qPrintable(statut->text()));

    QTest::mouseClick(bouton, Qt::LeftButton);
    QVERIFY(bouton->text().startsWith(QStringLiteral("Appuie")));
    QTest::keyClick(bouton, Qt::Key_K);  // no Ctrl, Alt or Super: refused, still recording
    QVERIFY(statut->text().contains(QStringLiteral("ne convient pas")));
    QTest::keyClick(bouton, Qt::Key_Control, Qt::ControlModifier);  // a modifier alone waits
    QTest::keyClick(bouton, Qt::Key_F9, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(bouton->text(), QStringLiteral("Ctrl+Alt+F9"));
    QCOMPARE(b.noyau->settings.raccourci_micro(), std::string("Ctrl+Alt+F9"));
    QVERIFY(statut->text().startsWith(QStringLiteral("⚠️ Aucun serveur X")));

    QTest::mouseClick(enfant<QPushButton>(w.get(), "effacer_raccourci"), Qt::LeftButton);
    QCOMPARE(b.noyau->settings.raccourci_micro(), std::string());
    QCOMPARE(bouton->text(), QStringLiteral("Aucun"));
    QVERIFY(statut->text().startsWith(QStringLiteral("Aucun raccourci")));
    QCOMPARE(w->statut_raccourci().etat, platform::EtatRaccourci::aucun);
  }

  void le_menu_de_la_zone_agit_sur_la_fenetre() {
    Banc b;
    auto w = b.bac.fenetre(b.services());
    QCOMPARE(w->zone()->menu()->actions().size(), 5);  // four entries and the line before "Quitter"
    QVERIFY(w->isVisible());
    action(*w, "action_afficher")->trigger();
    QVERIFY(!w->isVisible());
    action(*w, "action_afficher")->trigger();
    QVERIFY(w->isVisible());
    action(*w, "action_arreter_voix")->trigger();
    QCOMPARE(b.arrets->load(), 1);
    action(*w, "action_parler")->trigger();
    QTRY_COMPARE(b.micro->nombre_ecoutes(), 1);
    b.micro->finir();
    QTRY_VERIFY(!w->micro_en_cours());
    // "Quitter" ends the event loop.
    QTimer::singleShot(0, action(*w, "action_quitter"), &QAction::trigger);
    QTimer garde;
    garde.setSingleShot(true);
    connect(&garde, &QTimer::timeout, qApp, [] { QCoreApplication::exit(7); });
    garde.start(5000);
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!w->isVisible());
  }

  void sans_zone_de_notification_le_reglage_est_grise_et_fermer_quitte() {
    QVERIFY(!app::ZoneNotification::disponible());  // offscreen has no tray
    Banc b;
    QVERIFY(b.noyau->settings.modifier_config("fermer_dans_la_zone", true));
    auto w = b.bac.fenetre(b.services());
    w->changer_page(QStringLiteral("parametres"));
    auto* boite = enfant<QCheckBox>(w.get(), "fermer_dans_la_zone");
    QVERIFY(!boite->isEnabled());
    bool raison = false;
    for (auto* l : w->findChildren<QLabel*>())
      raison = raison || l->text() == app::ZoneNotification::raison_absence();
    QVERIFY(raison);
    // The setting cannot keep a window with nowhere to come back from.
    QVERIFY(w->close());
    QVERIFY(!w->isVisible());
  }
};

QTEST_MAIN(CommandesVoixTest)
#include "commandes_voix_test.moc"
