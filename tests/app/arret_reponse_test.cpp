// Every way of stopping the voice, while a reply is spoken as it streams in
// or whole: what is being read ends, nothing later of that reply is read,
// and the reply is still shown and stored whole. The real engine, AI client
// and speech queue; only the synthesiser is a stand-in that notes what it
// was asked to read.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <chrono>
#include <fstream>
#include <functional>

#include "app/window/zone_notification.h"
#include "banc_ia.h"
#include "testkit/moteur_lent.h"
#include "voice/speech_output.h"

using namespace nerio;
using namespace nerio::test;
using namespace std::chrono_literals;
using peers::Comportement;

namespace {

// With the real speech queue, never destroyed as in the program: a late
// reply thread may still hand it a text.
struct Banc : BancIa {
  std::shared_ptr<Lectures> lectures = std::make_shared<Lectures>();
  SpeechOutput* voix = nullptr;

  explicit Banc(bool progressive) : BancIa(progressive) {
    // A stored sign-in: no welcome dialog comes over the window to take the keys.
    std::ofstream(bac.chemins.private_dir / "google_token.json") << "{}";
    voix = new SpeechOutput(noyau->settings, [l = lectures] { return std::make_unique<MoteurLent>(l, 3s); });
  }

  ServicesNerio services() {
    ServicesNerio s = BancIa::services();
    s.parler = [v = voix](const std::string& t) { v->parler(t); };
    s.nouveau_tour = [v = voix] { return v->nouveau_tour(); };
    s.parler_dans_tour = [v = voix](const std::string& t, std::uint64_t tour) { v->parler(t, tour); };
    s.arreter_voix = [v = voix] { v->arreter(); };
    s.ecouter = [](int) { return std::string(); };
    return s;
  }
};

void envoyer(NerioPro& w, const QString& texte) {
  auto* entry = enfant<QLineEdit>(&w, "entry");
  entry->setText(texte);
  QTest::keyClick(entry, Qt::Key_Return);
}

// The seven ways a user silences Neria.
struct Facon {
  const char* nom;
  std::function<void(NerioPro&)> arreter;
};

const std::vector<Facon>& FACONS() {
  static const std::vector<Facon> f = {
      {"echap", [](NerioPro& w) { QTest::keyClick(enfant<QLineEdit>(&w, "entry"), Qt::Key_Escape); }},
      {"bouton",
       [](NerioPro& w) { QTest::mouseClick(enfant<QAbstractButton>(&w, "arret_voix"), Qt::LeftButton); }},
      {"touche",
       [](NerioPro& w) {
         w.micro_appuye();
         w.micro_relache();
       }},
      {"zone",
       [](NerioPro& w) {
         w.zone()->menu()->findChild<QAction*>(QStringLiteral("action_arreter_voix"))->trigger();
       }},
      {"stop", [](NerioPro& w) { envoyer(w, QStringLiteral("stop")); }},
      {"silence", [](NerioPro& w) { envoyer(w, QStringLiteral("Silence !")); }},
      {"tais-toi", [](NerioPro& w) { envoyer(w, QStringLiteral("Neria, tais-toi.")); }},
  };
  return f;
}

const std::vector<std::string> MORCEAUX = {"Première phrase de la réponse. ", "Deuxième phrase, ",
                                           "bien plus longue. ", "Troisième phrase. ", "Et la fin."};
const std::string ENTIERE =
    "Première phrase de la réponse. Deuxième phrase, bien plus longue. Troisième phrase. Et la fin.";

// The assistant's stored reply in the conversation on screen, or empty.
std::string reponse_stockee(const NerioPro& w) {
  for (const auto& m : w.conversations()[0].messages)
    if (m.role == "assistant") return m.texte;
  return {};
}

}  // namespace

class ArretReponseTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { qputenv("MIMO_API_BASE", "http://127.0.0.1:9"); }

  void arreter_data() {
    QTest::addColumn<int>("facon");
    QTest::addColumn<bool>("progressive");
    for (int i = 0; i < static_cast<int>(FACONS().size()); ++i) {
      for (bool progressive : {true, false}) {
        QTest::newRow((std::string(FACONS()[static_cast<std::size_t>(i)].nom) +
                       (progressive ? " progressive" : " entiere"))
                          .c_str())
            << i << progressive;
      }
    }
  }

  // Stopped while its first sentence is read (streaming: the rest still to
  // come; whole: the one text being read).
  void arreter() {
    QFETCH(int, facon);
    QFETCH(bool, progressive);
    Banc b(progressive);
    b.peer->ajouter(Comportement::flux(MORCEAUX, 150ms));
    auto w = b.bac.fenetre(b.services());
    w->nouvelle_conversation(false);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    envoyer(*w, QStringLiteral("raconte une longue histoire"));
    // Reading has begun; in pieces, long before the last one has come.
    QTRY_VERIFY_WITH_TIMEOUT(!b.lectures->lues().empty(), 5000);
    if (progressive) {
      QVERIFY(reponse_stockee(*w).empty());
      QCOMPARE(b.lectures->lues()[0], std::string("Première phrase de la réponse."));
    }
    FACONS()[static_cast<std::size_t>(facon)].arreter(*w);
    QVERIFY2(b.voix->attendre_silence(1s), "still reading after the stop");
    // The reply comes whole all the same, shown and stored.
    QTRY_COMPARE_WITH_TIMEOUT(reponse_stockee(*w), ENTIERE, 5000);
    QVERIFY(b.voix->attendre_fin(1s));
    QTest::qWait(50);
    {
      std::lock_guard lock(b.lectures->m);
      QCOMPARE(b.lectures->commencees.size(), std::size_t(1));  // nothing read after the stop
      QCOMPARE(b.lectures->coupees, b.lectures->commencees);
    }
    bool montree = false;
    for (const auto& a : w->activites()) montree = montree || a.texte == s(ENTIERE);
    QVERIFY(montree);
    // A stop is no lasting state: the next reply is read.
    b.peer->ajouter(Comportement::contenu("D'accord."));
    envoyer(*w, QStringLiteral("et ensuite"));
    QTRY_COMPARE_WITH_TIMEOUT(b.lectures->lues().size(), std::size_t(2), 5000);
    QCOMPARE(b.lectures->lues().back(), std::string("D'accord."));
  }

  // Replies of a rule and of the table are whole replies too: cut by a stop,
  // and the next one read.
  void une_reponse_de_regle_ou_de_la_table_se_tait_aussi() {
    Banc b(true);
    auto w = b.bac.fenetre(b.services());
    w->nouvelle_conversation(false);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    envoyer(*w, QStringLiteral("quelle heure est-il"));
    QTRY_COMPARE_WITH_TIMEOUT(b.lectures->lues().size(), std::size_t(1), 5000);
    FACONS()[0].arreter(*w);
    QVERIFY(b.voix->attendre_silence(1s));
    envoyer(*w, QStringLiteral("bonjour"));
    QTRY_COMPARE_WITH_TIMEOUT(b.lectures->lues().size(), std::size_t(2), 5000);
    FACONS()[1].arreter(*w);
    QVERIFY(b.voix->attendre_fin(1s));
    std::lock_guard lock(b.lectures->m);
    QCOMPARE(b.lectures->coupees, b.lectures->commencees);
    QCOMPARE(w->conversations()[0].messages.size(), std::size_t(4));  // both replies stored
  }

  // A stop while the reply is still being computed: it comes, is shown and
  // stored, and is never read; the speaker button still reads it.
  void arreter_avant_la_reponse_la_garde_muette() {
    for (bool progressive : {true, false}) {
      Banc b(progressive);
      b.peer->ajouter(Comportement::flux(MORCEAUX, 30ms).apres(300ms));
      auto w = b.bac.fenetre(b.services());
      w->nouvelle_conversation(false);
      envoyer(*w, QStringLiteral("raconte une longue histoire"));
      w->arreter_voix();
      QTRY_COMPARE_WITH_TIMEOUT(reponse_stockee(*w), ENTIERE, 5000);
      QVERIFY(b.voix->attendre_fin(1s));
      QTest::qWait(50);
      QCOMPARE(b.lectures->lues(), std::vector<std::string>{});
    }
  }
};

QTEST_MAIN(ArretReponseTest)
#include "arret_reponse_test.moc"
