// The chat exchange against the real reply engine (no key, so no network)
// and the real speech input where the microphone is switched off.
#include <QLabel>
#include <QLineEdit>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "app/drawing/widgets.h"
#include "engine/startup.h"
#include "engine/system_actions.h"
#include "fenetre.h"
#include "testkit/noyau_branche.h"
#include "voice/speech_input.h"

using namespace nerio;
using namespace nerio::test;

namespace {

// Holds a background call until the test lets it go.
class Verrou {
 public:
  void attendre() {
    std::unique_lock lock(m_);
    ++en_attente_;
    cv_.wait(lock, [&] { return ouvert_; });
  }
  void ouvrir() {
    std::lock_guard lock(m_);
    ouvert_ = true;
    cv_.notify_all();
  }
  int en_attente() {
    std::lock_guard lock(m_);
    return en_attente_;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool ouvert_ = false;
  int en_attente_ = 0;
};

struct Banc {
  Bac bac;
  SansActions& actions = *new SansActions;  // never destroyed, as the core below
  // Never destroyed, as in the program: a detached thread may still hold it.
  Noyau* noyau = new Noyau(Noyau::Options{bac.chemins, &actions});
  SpeechInput* micro =
      new SpeechInput(noyau->settings, SpeechInput::Options{"", "http://127.0.0.1:9/speech"});

  ServicesNerio services() {
    ServicesNerio s = bac.services();
    s.settings = &noyau->settings;
    s.repondre = [m = &noyau->moteur](const std::string& t) -> std::optional<std::string> {
      return m->repondre(t);
    };
    s.ecouter = [m = micro](int d) { return m->ecouter(d); };
    return s;
  }
};

void taper(QWidget* w, const QString& texte) {
  for (const char32_t cp : texte.toUcs4()) {
    const QString c = QString::fromUcs4(&cp, 1);
    QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, c, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, c, Qt::NoModifier);
  }
}

int compter(const NerioPro& w, const QString& titre) {
  return static_cast<int>(std::count_if(w.activites().begin(), w.activites().end(),
                                        [&](const app::Activite& a) { return a.titre == titre; }));
}

QString statut(NerioPro& w) {
  return enfant<QLabel>(&w, "status_label")->text();
}

}  // namespace

class ChatTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    qunsetenv("MIMO_API_KEY");
    qputenv("MIMO_API_BASE", "http://127.0.0.1:9");
  }

  void message_tape_puis_reponse_du_moteur() {
    Banc b;
    auto w = b.bac.fenetre(b.services());
    w->nouvelle_conversation(false);
    auto* entry = enfant<QLineEdit>(w.get(), "entry");
    const QString message = QStringLiteral("Salut Neria, ça va ? 🙂");
    taper(entry, message);
    QCOMPARE(entry->text(), message);
    QTest::keyClick(entry, Qt::Key_Return);
    // At once: the bubble, the empty entry and the stored message.
    QCOMPARE(entry->text(), QString());
    QCOMPARE(w->activites().size(), std::size_t(1));
    QCOMPARE(w->activites()[0].titre, QStringLiteral("Toi"));
    QCOMPARE(w->activites()[0].status, QStringLiteral("TOI"));
    QCOMPARE(w->activites()[0].texte, message);
    QCOMPARE(w->conversations()[0].messages.size(), std::size_t(1));
    QCOMPARE(w->conversations()[0].messages[0].role, std::string("user"));
    QCOMPARE(s(w->conversations()[0].titre.value()), message);
    // Then the engine's reply.
    QTRY_COMPARE(w->activites().size(), std::size_t(2));
    const app::Activite& r = w->activites()[1];
    QCOMPARE(r.titre, QStringLiteral("Neria"));
    QCOMPARE(r.emoji, QStringLiteral("ϟ"));
    QVERIFY(!r.texte.isEmpty());
    QCOMPARE(w->conversations()[0].messages.size(), std::size_t(2));
    QCOMPARE(w->conversations()[0].messages[1].role, std::string("assistant"));
    QCOMPARE(s(w->conversations()[0].messages[1].texte), r.texte);
    QTRY_COMPARE(b.bac.voix->textes().size(), std::size_t(1));
    QCOMPARE(s(b.bac.voix->textes()[0]), r.texte);
    QVERIFY(w->ecrire_historique());
    const auto relu = historique::charger_conversations(b.bac.chemins.conversations_file());
    QCOMPARE(relu[0].messages.size(), std::size_t(2));
    QCOMPARE(s(relu[0].messages[0].texte), message);
  }

  void premier_message_sans_conversation_garde_sa_bulle() {
    Banc b;
    auto w = b.bac.fenetre(b.services());
    QVERIFY(!w->conversation_id());
    auto* entry = enfant<QLineEdit>(w.get(), "entry");
    QTest::keyClicks(entry, "qui es tu");
    QTest::keyClick(entry, Qt::Key_Return);
    QCOMPARE(w->activites().size(), std::size_t(1));
    QCOMPARE(w->activites()[0].texte, QStringLiteral("qui es tu"));
    QCOMPARE(w->conversations().size(), std::size_t(1));
    QCOMPARE(s(w->conversations()[0].titre.value()), QStringLiteral("qui es tu"));
    QTRY_COMPARE(w->activites().size(), std::size_t(2));
    QCOMPARE(w->activites()[1].texte, QStringLiteral("C'est NERIO! ⚡ Ton assistant IA!"));
  }

  void bouton_envoyer_et_deux_messages_rapides() {
    Banc b;
    auto w = b.bac.fenetre(b.services());
    w->nouvelle_conversation(false);
    auto* entry = enfant<QLineEdit>(w.get(), "entry");
    QTest::keyClicks(entry, "quelle heure est-il");
    QTest::mouseClick(enfant<QWidget>(w.get(), "send_button"), Qt::LeftButton);
    QCOMPARE(entry->text(), QString());
    QTest::keyClicks(entry, "raconte une blague");
    QTest::keyClick(entry, Qt::Key_Return);
    QCOMPARE(compter(*w, QStringLiteral("Toi")), 2);
    QTRY_COMPARE(compter(*w, QStringLiteral("Neria")), 2);
    QCOMPARE(w->conversations()[0].messages.size(), std::size_t(4));
  }

  void curseur_de_saisie_en_cyan() {
    Bac bac;
    auto w = bac.fenetre();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    w->focus_chat();
    auto* entry = enfant<QLineEdit>(w.get(), "entry");
    QTRY_VERIFY(entry->hasFocus());
    // Each setText restarts the blink visible, so the grab sees the cursor.
    for (const QString& texte : {QStringLiteral("abc"), QString()}) {
      entry->setText(texte);
      const QImage image = entry->grab().toImage().convertToFormat(QImage::Format_RGB32);
      int cyan = 0;
      int clair = 0;  // empty entry only
      int colonne = -1;
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
          const QColor c = image.pixelColor(x, y);
          if (c == QColor("#16d9ff")) {
            ++cyan;
            colonne = x;
          }
          // In an empty entry a light pixel can only be a cursor in the text colour.
          clair += texte.isEmpty() && c.lightness() > 200;
        }
      }
      QVERIFY2(cyan >= entry->fontMetrics().height() / 2, qPrintable(texte));
      QCOMPARE(clair, 0);
      // Right after the last letter, where typing goes on.
      const int fin = entry->fontMetrics().horizontalAdvance(texte);
      QVERIFY2(colonne >= fin && colonne <= fin + 8, qPrintable(QString::number(colonne)));
    }
  }

  void saisie_blanche_ne_fait_rien() {
    Banc b;
    auto w = b.bac.fenetre(b.services());
    auto* entry = enfant<QLineEdit>(w.get(), "entry");
    QTest::keyClicks(entry, "   ");
    QTest::keyClick(entry, Qt::Key_Return);
    QTest::mouseClick(enfant<QWidget>(w.get(), "send_button"), Qt::LeftButton);
    QCOMPARE(entry->text(), QStringLiteral("   "));
    QVERIFY(w->activites().empty());
    QVERIFY(w->conversations().empty());
    QVERIFY(!std::filesystem::exists(b.bac.chemins.conversations_file()));
  }

  void capture_micro_coupe_donne_phrase_non_comprise() {
    Banc b;
    b.noyau->settings.modifier_config("ecoute_auto", false);
    auto w = b.bac.fenetre(b.services());
    auto* micro = enfant<app::BoutonPlat>(w.get(), "micro_button");
    for (const QString& langue : {QStringLiteral("Français"), QStringLiteral("English")}) {
      if (langue != QStringLiteral("Français")) {
        auto* box = enfant<QComboBox>(w.get(), "quick_langue");
        box->setCurrentText(langue);
        emit box->activated(box->currentIndex());
      }
      const std::size_t avant = w->activites().size();
      QTest::mouseClick(micro, Qt::LeftButton);
      // The capture runs: "Micro" card, "■" disabled, listening status.
      QCOMPARE(w->activites()[avant].titre, QStringLiteral("Micro"));
      QCOMPARE(w->activites()[avant].status, QStringLiteral("EN COURS"));
      QCOMPARE(w->activites()[avant].texte, QStringLiteral("Parle maintenant pendant quelques secondes."));
      QCOMPARE(micro->text(), QStringLiteral("■"));
      QVERIFY(!micro->isEnabled());
      QCOMPARE(statut(*w), QStringLiteral("À l'écoute…"));
      QTRY_VERIFY(!w->micro_en_cours());
      const app::Activite& fin = w->activites().back();
      QCOMPARE(fin.titre, QStringLiteral("Phrase non comprise"));
      QCOMPARE(fin.status, QStringLiteral("À RÉESSAYER"));
      QCOMPARE(fin.texte, QStringLiteral("Je n'ai rien reconnu. Vérifie le micro ou écris ton message."));
      QCOMPARE(statut(*w), QStringLiteral("Prêt • ") + langue);
      QCOMPARE(enfant<QLabel>(w.get(), "status_label")->palette().color(QPalette::WindowText),
               w->couleurs().green);
      QCOMPARE(micro->text(), QStringLiteral("🎙"));
      QVERIFY(micro->isEnabled());
    }
    QCOMPARE(compter(*w, QStringLiteral("Neria")), 0);  // no reply asked for
  }

  void phrase_reconnue_seule_la_reponse_est_gardee() {
    Banc b;
    auto verrou = std::make_shared<Verrou>();
    ServicesNerio s = b.services();
    s.ecouter = [verrou](int duree) {
      verrou->attendre();
      return duree == 5 ? std::string("bonjour neria") : std::string();
    };
    auto w = b.bac.fenetre(std::move(s));
    w->nouvelle_conversation(false);
    auto* micro = enfant<app::BoutonPlat>(w.get(), "micro_button");
    QTest::mouseClick(micro, Qt::LeftButton);
    QTRY_COMPARE(verrou->en_attente(), 1);
    // One capture at a time: the disabled button and the guard both refuse.
    QTest::mouseClick(micro, Qt::LeftButton);
    w->demarrer_ecoute_vocale();
    QCOMPARE(compter(*w, QStringLiteral("Micro")), 1);
    // Typing is never blocked meanwhile.
    auto* entry = enfant<QLineEdit>(w.get(), "entry");
    QTest::keyClicks(entry, "merci");
    QTest::keyClick(entry, Qt::Key_Return);
    QTRY_COMPARE(compter(*w, QStringLiteral("Neria")), 1);
    verrou->ouvrir();
    QTRY_COMPARE(compter(*w, QStringLiteral("Tu as dit")), 1);
    const auto dit = std::find_if(w->activites().begin(), w->activites().end(), [](const app::Activite& a) {
      return a.titre == QStringLiteral("Tu as dit");
    });
    QCOMPARE(dit->texte, QStringLiteral("bonjour neria"));
    QCOMPARE(dit->status, QStringLiteral("COMPRIS"));
    QTRY_COMPARE(compter(*w, QStringLiteral("Neria")), 2);
    QCOMPARE(verrou->en_attente(), 1);
    // Stored: the typed "merci", its reply and the spoken phrase's reply only.
    const auto& m = w->conversations()[0].messages;
    QCOMPARE(m.size(), std::size_t(3));
    QCOMPARE(m[0].texte, std::string("merci"));
    QCOMPARE(m[2].role, std::string("assistant"));
    for (const auto& msg : m) QVERIFY(msg.texte != "bonjour neria");
    QCOMPARE(w->conversations()[0].titre.value(), std::string("merci"));
  }

  void echec_des_etapes_de_garde_laisse_sans_reponse() {
    Banc b;
    auto w = b.bac.fenetre(b.services());
    w->nouvelle_conversation(false);
    // A folder where the log should be: the injection line cannot be written.
    std::filesystem::remove(b.bac.chemins.security_log());
    std::filesystem::create_directories(b.bac.chemins.security_log() / "verrou");
    ConsoleCapturee console;
    auto* entry = enfant<QLineEdit>(w.get(), "entry");
    QTest::keyClicks(entry, "where 1=1");
    QTest::keyClick(entry, Qt::Key_Return);
    QTRY_VERIFY2(console.texte().find("Message sans réponse") != std::string::npos,
                 qPrintable(s(console.texte()) + " / " +
                            (w->activites().empty() ? QString() : w->activites().back().texte)));
    QCoreApplication::processEvents();
    QCOMPARE(compter(*w, QStringLiteral("Toi")), 1);
    QCOMPARE(compter(*w, QStringLiteral("Neria")), 0);
    QCOMPARE(w->conversations()[0].messages.size(), std::size_t(1));
    QVERIFY(b.bac.voix->textes().empty());
  }

  // Overlapping replies: the slow one finishes last, yet the file, read back,
  // holds each reply right after its question, as the feed showed them
  // asked; the same with a spoken question (not stored) between them.
  void reponses_croisees_rangees_apres_leur_question() {
    Bac bac;
    auto lente = std::make_shared<Verrou>();
    ServicesNerio s = bac.services();
    s.repondre = [lente](const std::string& t) -> std::optional<std::string> {
      if (t.find("lente") != std::string::npos) lente->attendre();
      return "Réponse à " + t;
    };
    s.ecouter = [](int) { return std::string("question parlée"); };
    auto w = bac.fenetre(std::move(s));
    auto* entry = enfant<QLineEdit>(w.get(), "entry");
    QTest::keyClicks(entry, "une histoire lente");
    QTest::keyClick(entry, Qt::Key_Return);
    QTRY_COMPARE(lente->en_attente(), 1);
    w->demarrer_ecoute_vocale();
    QTRY_VERIFY(!w->micro_en_cours());
    QTest::keyClicks(entry, "quelle heure");
    QTest::keyClick(entry, Qt::Key_Return);
    const std::string id = w->conversation_id().value();
    const auto dans = [&]() -> const historique::Conversation& { return *w->session().conversations().trouver(id); };
    QTRY_COMPARE(dans().messages.size(), std::size_t(4));  // both quick replies, the slow one held
    lente->ouvrir();
    QTRY_COMPARE(dans().messages.size(), std::size_t(5));
    QVERIFY(w->ecrire_historique());
    const auto relu = historique::charger_conversations(bac.chemins.conversations_file());
    QCOMPARE(relu.size(), std::size_t(1));
    std::vector<std::pair<std::string, std::string>> vus;
    for (const auto& m : relu[0].messages) vus.emplace_back(m.role, m.texte);
    const std::vector<std::pair<std::string, std::string>> attendus{
        {"user", "une histoire lente"},
        {"assistant", "Réponse à une histoire lente"},
        {"assistant", "Réponse à question parlée"},
        {"user", "quelle heure"},
        {"assistant", "Réponse à quelle heure"},
    };
    QCOMPARE(vus, attendus);
    QCOMPARE(relu[0].messages, w->conversations()[0].messages);
  }

  // A slow reply goes to the conversation its message was sent from, and is
  // shown and spoken only if that one is still on screen when it comes.
  void reponse_rangee_dans_la_conversation_de_son_message() {
    enum class Ensuite { Rester, NouvelleConversation, OuvrirUneAutre, PartirEtRevenir };
    for (const Ensuite ensuite : {Ensuite::Rester, Ensuite::NouvelleConversation, Ensuite::OuvrirUneAutre,
                                  Ensuite::PartirEtRevenir}) {
      Bac bac;
      auto verrou = std::make_shared<Verrou>();
      ServicesNerio s = bac.services();
      s.repondre = [verrou](const std::string& t) -> std::optional<std::string> {
        verrou->attendre();
        return "Réponse lente à " + t;
      };
      auto w = bac.fenetre(std::move(s));
      w->nouvelle_conversation(false);
      const std::string autre = w->conversations().front().id;
      w->nouvelle_conversation(false);
      const std::string depart = w->conversations().front().id;
      QVERIFY(autre != depart);
      auto* entry = enfant<QLineEdit>(w.get(), "entry");
      QTest::keyClicks(entry, "question lente");
      QTest::keyClick(entry, Qt::Key_Return);
      QTRY_COMPARE(verrou->en_attente(), 1);
      switch (ensuite) {
        case Ensuite::Rester:
          break;
        case Ensuite::NouvelleConversation:
          w->nouvelle_conversation();
          break;
        case Ensuite::OuvrirUneAutre:
          w->ouvrir_conversation(autre);
          break;
        case Ensuite::PartirEtRevenir:
          w->ouvrir_conversation(autre);
          w->ouvrir_conversation(depart);
          break;
      }
      const std::string ecran = w->conversation_id().value();
      verrou->ouvrir();
      const auto dans = [&](const std::string& id) -> const historique::Conversation& {
        return *std::find_if(w->conversations().begin(), w->conversations().end(),
                             [&](const historique::Conversation& c) { return c.id == id; });
      };
      QTRY_COMPARE(dans(depart).messages.size(), std::size_t(2));
      QCOMPARE(dans(depart).messages[1].role, std::string("assistant"));
      QCOMPARE(dans(depart).messages[1].texte, std::string("Réponse lente à question lente"));
      const bool visible = ecran == depart;
      QCoreApplication::processEvents();
      QCOMPARE(compter(*w, QStringLiteral("Neria")), visible ? 1 : 0);
      // Speech goes through a background task: wait for it, or give it time not to come.
      if (visible) QTRY_COMPARE(bac.voix->textes().size(), std::size_t(1));
      QTest::qWait(visible ? 0 : 30);
      QCOMPARE(bac.voix->textes().size(), std::size_t(visible ? 1 : 0));
      for (const auto& c : w->conversations()) {
        if (c.id != depart) QVERIFY2(c.messages.empty(), c.id.c_str());
      }
      // Stored on disk where it belongs, and there when that conversation is opened.
      QVERIFY(w->ecrire_historique());
      const auto relu = historique::charger_conversations(bac.chemins.conversations_file());
      const auto it = std::find_if(relu.begin(), relu.end(), [&](const auto& c) { return c.id == depart; });
      QVERIFY(it != relu.end());
      QCOMPARE(it->messages.size(), std::size_t(2));
      w->ouvrir_conversation(depart);
      QCOMPARE(compter(*w, QStringLiteral("Neria")), 1);
    }
  }

  // A spoken phrase with no conversation yet: its reply still has a home
  // when the user starts another conversation while it is pending.
  void reponse_a_une_phrase_dite_sans_conversation() {
    Bac bac;
    auto verrou = std::make_shared<Verrou>();
    ServicesNerio s = bac.services();
    s.ecouter = [](int) { return std::string("bonjour"); };
    s.repondre = [verrou](const std::string&) -> std::optional<std::string> {
      verrou->attendre();
      return "Salut!";
    };
    auto w = bac.fenetre(std::move(s));
    QVERIFY(!w->conversation_id());
    w->demarrer_ecoute_vocale();
    QTRY_COMPARE(verrou->en_attente(), 1);
    QVERIFY(w->conversation_id());
    const std::string depart = *w->conversation_id();
    w->nouvelle_conversation();
    verrou->ouvrir();
    QTRY_COMPARE(w->conversations().back().messages.size(), std::size_t(1));
    QCOMPARE(w->conversations().back().id, depart);
    QCOMPARE(w->conversations().back().messages[0].texte, std::string("Salut!"));
    QVERIFY(w->conversations().front().messages.empty());
    QCOMPARE(compter(*w, QStringLiteral("Neria")), 0);
  }

  void fenetre_fermee_pendant_une_reponse() {
    Bac bac;
    auto verrou = std::make_shared<Verrou>();
    auto fini = std::make_shared<std::atomic<bool>>(false);
    ServicesNerio s = bac.services();
    s.repondre = [verrou, fini](const std::string&) -> std::optional<std::string> {
      verrou->attendre();
      fini->store(true);
      return "trop tard";
    };
    auto w = bac.fenetre(std::move(s));
    auto* entry = enfant<QLineEdit>(w.get(), "entry");
    QTest::keyClicks(entry, "bonjour");
    QTest::keyClick(entry, Qt::Key_Return);
    QTRY_COMPARE(verrou->en_attente(), 1);
    w.reset();
    verrou->ouvrir();
    QTRY_VERIFY(fini->load());
    // The posted reply finds no window and is dropped.
    QTest::qWait(20);
    QVERIFY(bac.voix->textes().empty());
  }
};

QTEST_MAIN(ChatTest)
#include "chat_test.moc"
