// Timers and reminders typed in the window against the real engine, on a
// clock the test moves: the reply, the alert card with its two buttons, what
// is spoken, and what a restart keeps or shows as missed.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <atomic>
#include <ctime>
#include <memory>

#include "app/drawing/widgets.h"
#include "engine/startup.h"
#include "engine/system_actions.h"
#include "fenetre.h"
#include "testkit/noyau_branche.h"

using namespace nerio;
using namespace nerio::test;
using namespace std::chrono_literals;

namespace {

// An instant in January 2027, in the machine's own time zone: local(5, 14, 27) is the 5th at
// 14:27. The -1 lets mktime work out whether daylight saving applies, so the hour shown in replies
// matches on any machine.
Instant local(int jour, int h, int m) {
  std::tm tm{};
  tm.tm_year = 2027 - 1900;
  tm.tm_mon = 0;
  tm.tm_mday = jour;
  tm.tm_hour = h;
  tm.tm_min = m;
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

// A window's surroundings joined to a real engine, both reading the one clock that the test moves.
// Member order matters: the engine is built from the paths in `bac` and from `actions`, so both
// come before it.
struct Banc {
  Bac bac;
  // Read by the engine's threads too.
  std::shared_ptr<std::atomic<Instant>> maintenant = std::make_shared<std::atomic<Instant>>(local(5, 14, 27));
  SansActions& actions = *new SansActions;  // never destroyed, as the core below
  Noyau* noyau = new Noyau(Noyau::Options{bac.chemins, &actions});

  Banc() {
    // The lambda holds its own share of the clock. The engine is never destroyed, so it may still
    // ask for the time after this struct is gone.
    noyau->horloge = [m = maintenant] { return m->load(); };
  }
  // A load followed by a store is enough because only the test's thread moves the clock; the other
  // threads just read it.
  void avancer(std::chrono::seconds d) { maintenant->store(maintenant->load() + d); }

  // Starts from the usual doubles and replaces the settings, the answers, the timers and the clock
  // with the engine's. The window then shows and changes the same list of timers that a typed
  // message fills.
  ServicesNerio services() {
    ServicesNerio s = bac.services();
    s.settings = &noyau->settings;
    // Captures a plain pointer into the engine, which stays valid since the engine is never
    // deleted.
    s.repondre = [m = &noyau->moteur](const std::string& t) -> std::optional<std::string> {
      return m->repondre(t);
    };
    s.minuteurs = &noyau->minuteurs;
    s.horloge = noyau->horloge;
    return s;
  }
};

// Sends one press and release per code point, not per QChar, so an emoji stored as two UTF-16
// units arrives as a single key event. The text carries the character, which is why the key code
// can stay unknown.
void taper(QWidget* w, const QString& texte) {
  for (const char32_t cp : texte.toUcs4()) {
    const QString c = QString::fromUcs4(&cp, 1);
    QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, c, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, c, Qt::NoModifier);
  }
}

// Types the message, sends it and waits for the reply's bubble.
QString envoyer(NerioPro& w, const QString& message) {
  const std::size_t avant = w.activites().size();
  auto* entry = enfant<QLineEdit>(&w, "entry");
  taper(entry, message);
  QTest::keyClick(entry, Qt::Key_Return);
  // Two more entries are expected, the user's bubble and then the reply. An empty string after 5 s
  // makes the caller's comparison fail.
  if (!QTest::qWaitFor([&] { return w.activites().size() >= avant + 2; }, 5000)) return {};
  return w.activites().back().texte;
}

// The drawn card of that title, newest first.
QWidget* carte(NerioPro& w, const QString& titre) {
  const auto cartes = w.feed()->findChildren<QWidget*>(QStringLiteral("carte"));
  for (auto it = cartes.rbegin(); it != cartes.rend(); ++it) {
    if ((*it)->property("titre").toString() == titre) return *it;
  }
  return nullptr;
}

}  // namespace

class MinuteursTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    // Set once before the first test, so each engine built later starts with these values. The
    // base address is on the loopback interface.
    qputenv("MIMO_API_KEY", "");
    qputenv("MIMO_API_BASE", "http://127.0.0.1:9");
  }

  // Follows one timer on the test's clock: started at 14:27, due at 14:29, put off to 14:34, then
  // stopped.
  void un_minuteur_tape_sonne_avec_ses_deux_boutons_puis_revient_dans_5_min() {
    Banc b;
    auto w = b.bac.fenetre(b.services());
    QCOMPARE(envoyer(*w, QStringLiteral("mets un minuteur de 2 minutes")),
             QStringLiteral("⏲️ Minuteur de 2 minutes lancé (fin à 14:29)."));
    // Asks for a check by hand while the clock still reads 14:27, to show that a timer not yet due
    // raises no card.
    w->verifier_minuteurs();
    QVERIFY(!carte(*w, QStringLiteral("Minuteur terminé")));

    b.avancer(2min);
    // The window's own once-a-second look finds it.
    QTRY_VERIFY_WITH_TIMEOUT(carte(*w, QStringLiteral("Minuteur terminé")) != nullptr, 3000);
    const app::Activite& a = w->activites().back();
    QCOMPARE(a.statut, app::Statut::alerte);
    QCOMPARE(a.status, QStringLiteral("ALERTE"));
    QCOMPARE(a.texte, QStringLiteral("Minuteur de 2 minutes, lancé à 14:27."));
    // Waited for separately from the card, as the speech may come later.
    QTRY_VERIFY(!b.bac.voix->textes().empty());
    QCOMPARE(s(b.bac.voix->textes().back()), QStringLiteral("Le minuteur de 2 minutes est terminé."));
    // A timer that has rung has already left the list, before either button is pressed.
    QVERIFY(b.noyau->minuteurs.lister().empty());

    QWidget* c = carte(*w, QStringLiteral("Minuteur terminé"));
    auto* arreter = enfant<QAbstractButton>(c, "action");
    auto* reporter = enfant<QAbstractButton>(c, "action_second");
    QCOMPARE(arreter->text(), QStringLiteral("Arrêter"));
    QCOMPARE(reporter->text(), QStringLiteral("Dans 5 min"));
    // Both buttons inside their card, side by side.
    QVERIFY(c->rect().contains(QRect(arreter->mapTo(c, QPoint(0, 0)), arreter->size())));
    QVERIFY(c->rect().contains(QRect(reporter->mapTo(c, QPoint(0, 0)), reporter->size())));
    // Both rectangles are mapped to the card's coordinates, so they can be compared with each
    // other.
    QVERIFY(!QRect(arreter->mapTo(c, QPoint(0, 0)), arreter->size())
                 .intersects(QRect(reporter->mapTo(c, QPoint(0, 0)), reporter->size())));

    // The clock stands at 14:29 here, so five more minutes give 14:34.
    QTest::mouseClick(reporter, Qt::LeftButton);
    QTRY_COMPARE(w->activites().back().statut, app::Statut::terminee);
    // The alert keeps its text and the outcome is added after it.
    QCOMPARE(w->activites().back().texte,
             QStringLiteral("Minuteur de 2 minutes, lancé à 14:27. — Reporté à 14:34."));
    const auto encore = b.noyau->minuteurs.lister();
    QCOMPARE(encore.size(), std::size_t(1));
    QVERIFY(encore[0].echeance == local(5, 14, 34));
    // Answered: its buttons are gone, a second click of the old one is nothing.
    QTRY_VERIFY(carte(*w, QStringLiteral("Minuteur terminé"))->findChild<QAbstractButton*>("action") ==
                nullptr);

    b.avancer(5min);
    QTRY_COMPARE_WITH_TIMEOUT(w->activites().back().statut, app::Statut::alerte, 3000);
    // `carte` returns the newest match, so this presses the button of the second alert and not the
    // first card, which has the same title. The text still says 14:27: putting a timer off keeps
    // its first start time.
    QTest::mouseClick(enfant<QAbstractButton>(carte(*w, QStringLiteral("Minuteur terminé")), "action"),
                      Qt::LeftButton);
    QTRY_COMPARE(w->activites().back().texte,
                 QStringLiteral("Minuteur de 2 minutes, lancé à 14:27. — Arrêté."));
    QVERIFY(b.noyau->minuteurs.lister().empty());
  }

  void un_rappel_de_demain_survit_au_redemarrage_et_un_echu_fenetre_fermee_est_manque() {
    // Declared outside the inner block, so the engine and its timers outlast the first window. The
    // restart played here is that of the window: the first is destroyed at the closing brace and a
    // second is opened on the same engine.
    Banc b;
    {
      auto w = b.bac.fenetre(b.services());
      QCOMPARE(envoyer(*w, QStringLiteral("rappelle-moi demain à 9 h de payer le loyer")),
               QStringLiteral("🔔 Rappel noté pour demain à 09:00 : payer le loyer."));
      // 14:27 plus 10 minutes gives the 14:37 in the reply.
      QCOMPARE(envoyer(*w, QStringLiteral("rappelle-moi dans 10 minutes d'appeler maman")),
               QStringLiteral("🔔 Rappel noté pour aujourd'hui à 14:37 : appeler maman."));
    }
    // Closed from 14:27 to 14:40: the reminder of 14:37 came due meanwhile.
    b.maintenant->store(local(5, 14, 40));
    auto w = b.bac.fenetre(b.services());
    // Looked up with no waiting: the missed reminder must be on screen as soon as the new window
    // is returned.
    QWidget* manque = carte(*w, QStringLiteral("Rappel manqué"));
    QVERIFY(manque != nullptr);
    QCOMPARE(w->activites().back().texte,
             QStringLiteral("appeler maman — prévu aujourd'hui à 14:37, pendant que Neria était fermée."));
    QCOMPARE(w->activites().back().statut, app::Statut::alerte);
    QVERIFY(manque->findChild<QAbstractButton*>("action_second") != nullptr);
    // Titles are compared whole, so "Rappel manqué" does not count as "Rappel". Tomorrow's
    // reminder must not have rung yet.
    QVERIFY(!carte(*w, QStringLiteral("Rappel")));

    // The next day at 9:00, in the window still open: due, not missed.
    b.maintenant->store(local(6, 9, 0));
    QTRY_VERIFY_WITH_TIMEOUT(carte(*w, QStringLiteral("Rappel")) != nullptr, 3000);
    QCOMPARE(w->activites().back().texte, QStringLiteral("payer le loyer"));
    QTRY_COMPARE(s(b.bac.voix->textes().back()), QStringLiteral("Rappel : payer le loyer."));
    // Empty once both have been shown, the missed one as well as the one that rang on time.
    QVERIFY(b.noyau->minuteurs.lister().empty());
  }
};

QTEST_MAIN(MinuteursTest)
#include "minuteurs_test.moc"
