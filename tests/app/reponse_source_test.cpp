// What answered each reply, under its bubble when afficher_source is on, and
// the card that leads to the AI service section when none is set up: the
// real engine, whose AI client talks to the chat peer or to nothing at all.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <chrono>

#include "app/drawing/widgets.h"
#include "app/feed/bulle.h"
#include "engine/ia_client.h"
#include "engine/startup.h"
#include "engine/system_actions.h"
#include "fenetre.h"
#include "peers/chat_peer.h"
#include "testkit/env.h"
#include "testkit/noyau_branche.h"

using namespace nerio;
using namespace nerio::test;
using namespace std::chrono_literals;
using peers::Comportement;

namespace {

// A window over the real core; with `peer`, its AI client talks to it,
// without, neither a key nor a server is set.
struct Banc {
  peers::ChatPeer* peer = nullptr;  // never destroyed: a detached thread may still ask it
  Bac bac;
  SansActions& actions = *new SansActions;  // never destroyed: a late reply thread may call it
  Noyau* noyau = nullptr;

  explicit Banc(bool avec_serveur) {
    if (avec_serveur) peer = new peers::ChatPeer;
    VariableEnv cle("MIMO_API_KEY", avec_serveur ? "sk-essai" : nullptr);
    VariableEnv base("MIMO_API_BASE", avec_serveur ? peer->base().c_str() : nullptr);
    noyau = new Noyau(Noyau::Options{bac.chemins, &actions});  // never destroyed either
  }

  ServicesNerio services() {
    ServicesNerio s = bac.services();
    s.settings = &noyau->settings;
    s.repondre = nullptr;
    s.repondre_avec_source = [m = &noyau->moteur](const std::string& t,
                                                  const std::function<void(std::string_view)>& e) {
      return m->repondre_avec_source(t, e);
    };
    return s;
  }
};

void envoyer(NerioPro& w, const char* message) {
  auto* entry = enfant<QLineEdit>(&w, "entry");
  entry->setText(QString::fromUtf8(message));
  QTest::keyClick(entry, Qt::Key_Return);
}

// The entries of the feed titled `titre`, oldest first.
std::vector<std::size_t> entrees(const NerioPro& w, const QString& titre) {
  std::vector<std::size_t> r;
  for (std::size_t i = 0; i < w.feed()->nombre(); ++i)
    if (w.feed()->entree(i).titre == titre) r.push_back(i);
  return r;
}

// The replies stored in the current conversation.
std::size_t reponses_stockees(const NerioPro& w) {
  for (const auto& c : w.conversations()) {
    if (c.id != w.conversation_id()) continue;
    return static_cast<std::size_t>(std::count_if(c.messages.begin(), c.messages.end(),
                                                  [](const auto& m) { return m.role == "assistant"; }));
  }
  return 0;
}

// Sends `message` and waits for its whole reply (a streamed one is whole
// once stored).
bool repondu(NerioPro& w, const char* message) {
  const std::size_t avant = reponses_stockees(w);
  envoyer(w, message);
  return QTest::qWaitFor([&] { return reponses_stockees(w) == avant + 1; }, 10000);
}

// The same, and the newest assistant bubble (in view in a short feed).
app::Bulle* reponse_a(NerioPro& w, const char* message) {
  if (!repondu(w, message)) return nullptr;
  const auto bulles = entrees(w, QStringLiteral("Neria"));
  return bulles.empty() ? nullptr : qobject_cast<app::Bulle*>(w.feed()->bloc(bulles.back()));
}

const QString TITRE_CARTE = QStringLiteral("Configurer un service IA");

}  // namespace

class ReponseSourceTest : public QObject {
  Q_OBJECT
 private slots:
  // Each kind of source, whole or streamed, on its line under the bubble.
  void la_source_sous_la_bulle_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<QString>("debut");
    QTest::newRow("règle") << "quelle heure est-il" << false
                           << QStringLiteral("Source : règle 6 « heure » · ");
    QTest::newRow("table") << "Qui était Napoléon ?" << false
                           << QStringLiteral("Source : table « napoleon_bonaparte », alias · ");
    QTest::newRow("modèle, entière") << "zzz qqq" << false << QStringLiteral("Source : modèle mimo-v2.5 · ");
    QTest::newRow("modèle, en morceaux")
        << "zzz qqq" << true << QStringLiteral("Source : modèle mimo-v2.5 · premier morceau ");
  }
  void la_source_sous_la_bulle() {
    QFETCH(QString, message);
    QFETCH(bool, progressive);
    QFETCH(QString, debut);
    Banc b(true);
    b.peer->ajouter(progressive ? Comportement::flux({"Une ", "réponse ", "en ", "morceaux."}, 30ms)
                                : Comportement::contenu("Une réponse du modèle."));
    b.noyau->settings.modifier_config("reponse_progressive", progressive);
    b.noyau->settings.modifier_config("afficher_source", true);
    auto w = b.bac.fenetre(b.services());
    w->nouvelle_conversation(false);
    app::Bulle* bulle = reponse_a(*w, message.toUtf8().constData());
    QVERIFY(bulle != nullptr);
    QVERIFY2(bulle->source().startsWith(debut), qPrintable(bulle->source()));
    QVERIFY2(bulle->source().endsWith(QStringLiteral(" ms")), qPrintable(bulle->source()));
    QCOMPARE(w->feed()->entree(entrees(*w, QStringLiteral("Neria")).back()).source, bulle->source());
    // What is stored is the reply alone.
    for (const auto& c : w->conversations())
      for (const auto& m : c.messages) QVERIFY(m.texte.find("Source") == std::string::npos);
  }

  // Off by default; the check box of the settings page turns it on for the
  // next reply, without a restart.
  void la_case_montre_la_source_des_la_reponse_suivante() {
    Banc b(false);
    auto w = b.bac.fenetre(b.services());
    w->nouvelle_conversation(false);
    app::Bulle* sans = reponse_a(*w, "quelle heure est-il");
    QVERIFY(sans != nullptr);
    QCOMPARE(sans->source(), QString());
    auto* boite = enfant<QCheckBox>(w->page_param(), "afficher_source");
    QVERIFY(!boite->isChecked());
    QTest::mouseClick(boite, Qt::LeftButton);
    QVERIFY(b.noyau->settings.lire(reglage<bool>("afficher_source")));
    app::Bulle* avec = reponse_a(*w, "quelle heure est-il");
    QVERIFY(avec != nullptr);
    QVERIFY2(avec->source().startsWith(QStringLiteral("Source : règle 6 « heure » · ")),
             qPrintable(avec->source()));
  }

  // Neither key nor server: the stock answer, then one card whose button
  // opens the settings page at the AI service section.
  void sans_service_une_carte_mene_a_la_section() {
    Banc b(false);
    auto w = b.bac.fenetre(b.services());
    w->resize(1250, 780);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->nouvelle_conversation(false);
    app::Bulle* bulle = reponse_a(*w, "zzz qqq");
    QVERIFY(bulle != nullptr);
    QCOMPARE(bulle->texte(), QString::fromUtf8(TEXTE_IA_NON_CONNECTEE.data(), TEXTE_IA_NON_CONNECTEE.size()));
    QTRY_COMPARE(entrees(*w, TITRE_CARTE).size(), std::size_t(1));
    // Further questions without a model, and others, add no second card.
    QVERIFY(repondu(*w, "les news du jour"));
    QVERIFY(repondu(*w, "zzz qqq"));
    QVERIFY(repondu(*w, "quelle heure est-il"));
    QCOMPARE(entrees(*w, TITRE_CARTE).size(), std::size_t(1));
    const std::size_t i = entrees(*w, TITRE_CARTE).front();
    QCOMPARE(w->feed()->entree(i).genre, app::Genre::carte);
    // The card is in view after the bubble that called for it.
    w->feed()
        ->findChild<QAbstractScrollArea*>(QStringLiteral("activites_canvas"))
        ->verticalScrollBar()
        ->setValue(0);
    QTRY_VERIFY(w->feed()->bloc(i) != nullptr);
    auto* bouton = w->feed()->bloc(i)->findChild<QAbstractButton*>(QStringLiteral("action"));
    QVERIFY(bouton != nullptr);
    QVERIFY(!bouton->text().isEmpty());
    QVERIFY(w->page_param() == nullptr || !w->page_param()->isVisible());
    QTest::mouseClick(bouton, Qt::LeftButton);
    QTRY_VERIFY(w->page_param() != nullptr && w->page_param()->isVisible());
    // The section's title in view.
    auto* zone = w->page_param()->findChild<QScrollArea*>();
    QVERIFY(zone != nullptr);
    QLabel* titre = nullptr;
    for (QLabel* l : w->page_param()->findChildren<QLabel*>())
      if (l->text() == QStringLiteral("🧠 SERVICE IA")) titre = l;
    QVERIFY(titre != nullptr);
    QTRY_VERIFY(zone->viewport()->rect().contains(titre->mapTo(zone->viewport(), QPoint(0, 0))));
  }

  // A server of one's own answers (or fails): no card.
  void avec_un_serveur_pas_de_carte() {
    Banc b(true);
    b.peer->ajouter(Comportement::contenu("Une réponse du modèle."));
    b.peer->par_defaut(Comportement::statut_http(500));
    auto w = b.bac.fenetre(b.services());
    w->nouvelle_conversation(false);
    QVERIFY(repondu(*w, "zzz qqq"));
    QVERIFY(repondu(*w, "zzz qqq"));
    QCOMPARE(entrees(*w, TITRE_CARTE).size(), std::size_t(0));
  }
};

QTEST_MAIN(ReponseSourceTest)
#include "reponse_source_test.moc"
