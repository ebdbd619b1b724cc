// The settings page's AI service section: presets, the model list, the key
// kept out of config.json, each verdict of "Tester la connexion" (shown
// without blocking the window), and the window's way to the section.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "app/model/session.h"
#include "app/pages/parametres_page.h"
#include "app/pages/service_ia_section.h"
#include "engine/service_ia.h"
#include "banc_section.h"
#include "fenetre.h"
#include "geometrie.h"
#include "net/cle_par_origine.h"
#include "peers/chat_peer.h"
#include "testkit/env.h"

using namespace nerio;
using namespace nerio::test;
using peers::Comportement;
namespace fs = std::filesystem;

namespace {

// Drives the section as a user would, in a real window, and compares three views of each act: what
// the widgets show, what service.parametres() resolves, and what reached the scratch files or a
// local chat peer. Widgets are found by object name. Answers from the peer and the key's storage
// come back through the event loop, so those checks wait with the QTRY macros, while what must
// change at once, such as the key field emptying, is compared without waiting. Each test builds
// its own window, settings and peers, so nothing passes from one to the next.
constexpr const char* CLE = "sk-fenetre-5e8d2b7c41";

// A window whose section talks to a real ServiceIa over the scratch folders.
struct BacIa : BacSection {
  // Built from bac, which belongs to the base and so exists first. The empty EnvironnementIa
  // imposes neither address nor key, which keeps the fields open; the test of imposed values
  // builds a second service with a filled one.
  ServiceIa service{*bac.settings, EnvironnementIa{}, bac.chemins.private_dir / "ia_cle.json"};

  // The window is opened here and not by the base, because it needs the address of service, and a
  // derived class's members are built only after the base part is complete.
  BacIa() {
    ServicesNerio s = bac.services();
    s.service_ia = &service;
    ouvrir(std::move(s));
  }
  app::SectionServiceIa* section() { return w->page_param()->section_ia(); }
  QWidget* zone() override { return section(); }
  void saisir_adresse(const std::string& a) { saisir("ia_adresse", a); }
};

}  // namespace

// QTest runs each private slot as one test. A failed QCOMPARE or QVERIFY returns from the function
// it stands in, so the lambdas below only gather values and the checks stay in the slots, where a
// failure ends the test.
class ServiceIaSectionTest : public QObject {
  Q_OBJECT
 private slots:
  void presets_remplissent_l_adresse_et_l_enregistrent() {
    BacIa b;
    auto* preset = b.champ<QComboBox>("ia_preset");
    QCOMPARE(preset->currentText(), QStringLiteral("MiMo (par défaut)"));
    QCOMPARE(b.champ<QLineEdit>("ia_adresse")->text(), QStringLiteral("https://api.xiaomimimo.com/v1"));
    QCOMPARE(b.champ<QComboBox>("ia_modele")->currentText(), QStringLiteral("mimo-v2.5"));
    // One choice must do three things at once: fill the field, save the setting and change what
    // the service resolves. Entries go by position: 0 is the default, 1 and 3 are local servers, 4
    // is "Autre".
    b.choisir("ia_preset", 1);
    QCOMPARE(b.champ<QLineEdit>("ia_adresse")->text(), QStringLiteral("http://127.0.0.1:11434/v1"));
    QCOMPARE(b.bac.settings->lire(reglage<std::string_view>("ia_adresse")), "http://127.0.0.1:11434/v1");
    QCOMPARE(b.service.parametres().adresse, "http://127.0.0.1:11434/v1");
    b.choisir("ia_preset", 3);
    QCOMPARE(b.service.parametres().adresse, "http://127.0.0.1:1234/v1");
    // An address of one's own shows "Autre"; "Autre" itself leaves the address as it is.
    b.saisir_adresse("http://192.168.1.20:8000/v1/");
    QCOMPARE(preset->currentText(), QStringLiteral("Autre"));
    // The final slash is dropped: an address typed with "/v1/" at its end resolves to one ending
    // in "/v1".
    QCOMPARE(b.service.parametres().adresse, "http://192.168.1.20:8000/v1");
    b.choisir("ia_preset", 4);
    QCOMPARE(b.service.parametres().adresse, "http://192.168.1.20:8000/v1");
    // Going back to entry 0 restores the default, so an address typed by hand does not stay pinned
    // once a named preset is chosen.
    b.choisir("ia_preset", 0);
    QCOMPARE(b.service.parametres().adresse, "https://api.xiaomimimo.com/v1");
    // What is shown under the fields.
    QVERIFY(
        enfant<QLabel>(b.section(), "ia_provenance")
            ->text()
            .startsWith(QStringLiteral("Ordre de priorité : les variables d'environnement (MIMO_API_BASE, "
                                       "MIMO_API_KEY), puis le fichier .env, puis ces champs.")));
  }

  void le_modele_propose_la_liste_du_serveur() {
    BacIa b;
    peers::ChatPeer peer;
    peer.modeles({"llama3.2:latest", "qwen2.5:7b"});
    // The spy must be in place before the address is entered, since it records only what is
    // emitted after it is made.
    QSignalSpy recus(b.section(), &app::SectionServiceIa::modeles_recus);
    b.saisir_adresse(peer.base());
    // The signal's first argument is the number of models. Looking at the latest emission, not the
    // first, keeps an earlier one with another count from ending the wait too soon.
    QTRY_VERIFY(!recus.isEmpty() && recus.last().at(0).toInt() == 2);
    auto* modele = b.champ<QComboBox>("ia_modele");
    QCOMPARE(modele->count(), 2);
    QCOMPARE(modele->itemText(1), QStringLiteral("qwen2.5:7b"));
    QCOMPARE(modele->currentText(), QStringLiteral("mimo-v2.5"));  // offered, not imposed
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it to play that part.
    modele->setCurrentIndex(1);
    emit modele->activated(1);
    QCOMPARE(b.service.parametres().modele, "qwen2.5:7b");
    // The file's raw text is searched, so the member's name and spacing count too. A missing file
    // becomes an empty string and fails the check.
    QVERIFY(lire_fichier(b.bac.chemins.config_file()).value_or("").find("\"ia_modele\": \"qwen2.5:7b\"") !=
            std::string::npos);
  }

  void la_cle_masquee_va_au_coffre_et_jamais_dans_config_ni_console() {
    // Declared outside the block so that the capture covers the window's opening, the typing and
    // the window's closing; the console is examined only once all of it is over.
    ConsoleCapturee console;
    {
      BacIa b;
      auto* cle = b.champ<QLineEdit>("ia_cle");
      QCOMPARE(cle->echoMode(), QLineEdit::Password);
      cle->setFocus();
      QTest::keyClicks(cle, CLE);
      // Neither Return nor a loss of focus follows the typing, so the end of the entry is
      // signalled by hand. The label then tells when the key is stored; the sentence expected is
      // the one for a run without a keyring.
      emit cle->editingFinished();
      QTRY_COMPARE(enfant<QLabel>(b.section(), "ia_etat_cle")->text(),
                   QStringLiteral("Clé enregistrée dans un fichier lisible par ton compte seul (aucun "
                                  "trousseau disponible)."));
      // A fresh ClesParOrigine reads the file again, so this proves what is on disk and not just
      // what the service holds in memory. The key is filed under the address that was in force
      // when it was typed.
      QCOMPARE(net::ClesParOrigine(b.bac.chemins.private_dir / "ia_cle.json", "ia_cle")
                   .lire("https://api.xiaomimimo.com/v1"),
               CLE);
      QCOMPARE(b.service.parametres().cle, CLE);
      // Changing the address writes a setting after the key was typed, so the walk below would
      // also catch a key carried along by that later write.
      b.saisir_adresse("http://127.0.0.1:11434/v1");
      for (const auto& e : fs::recursive_directory_iterator(b.bac.dir.path())) {
        if (!e.is_regular_file()) continue;
        const bool a_la_cle = lire_fichier(e.path()).value_or("").find(CLE) != std::string::npos;
        // An equality, not a one-way test: the key must be in ia_cle.json and must be absent from
        // every other regular file. An unreadable file counts as not holding it.
        QCOMPARE(a_la_cle, e.path() == b.bac.chemins.private_dir / "ia_cle.json");
      }
    }
    QVERIFY(console.texte().find(CLE) == std::string::npos);
  }

  void la_cle_enregistree_revient_masquee() {
    BacIa b;
    // The key goes straight into the store, after b's window was opened. The second service and
    // window built below therefore meet it as a new start of the program would.
    net::ClesParOrigine(b.bac.chemins.private_dir / "ia_cle.json", "ia_cle")
        .enregistrer("https://api.xiaomimimo.com/v1", CLE);
    ServicesNerio s = b.bac.services();
    // Declared before w because locals are destroyed in reverse order: the window, which was given
    // this object's address, goes first.
    ServiceIa service(*b.bac.settings, EnvironnementIa{}, b.bac.chemins.private_dir / "ia_cle.json");
    s.service_ia = &service;
    auto w = b.bac.fenetre(std::move(s));
    auto* cle = enfant<QLineEdit>(w->page_param()->section_ia(), "ia_cle");
    // The stored key reaches the field some time after the window is built, hence the wait. text()
    // returns the key itself, while displayText() returns the masking characters, which is what
    // the last check tells apart.
    QTRY_COMPARE(cle->text(), QString::fromUtf8(CLE));
    QCOMPARE(cle->echoMode(), QLineEdit::Password);
    QVERIFY(cle->displayText() != cle->text());
  }

  // A key saved for server A: typing B (or picking the Ollama preset) empties
  // the field and nothing reaches B with it, even after the models are asked
  // for; B's /models is asked once the address is finished, not per keystroke.
  void la_cle_reste_a_son_adresse_et_la_liste_n_est_demandee_qu_une_fois() {
    BacIa b;
    peers::ChatPeer a;
    peers::ChatPeer autre;
    // Each server lists a different model, and the two have separate request logs, so whatever one
    // of them receives cannot be mistaken for the other's.
    a.modeles({"ma"});
    autre.modeles({"mb"});
    QSignalSpy recus(b.section(), &app::SectionServiceIa::modeles_recus);
    b.saisir_adresse(a.base());
    auto* cle = b.champ<QLineEdit>("ia_cle");
    // setText emits textChanged but not textEdited, so the edit and its end are both signalled by
    // hand.
    cle->setText(QString::fromUtf8(CLE));
    emit cle->textEdited(cle->text());
    emit cle->editingFinished();
    QTRY_VERIFY(
        enfant<QLabel>(b.section(), "ia_etat_cle")->text().startsWith(QStringLiteral("Clé enregistrée")));
    // Takes one copy of the requests before searching, so that begin and end belong to the same
    // list even while the peer goes on receiving.
    const auto avec_la_cle = [](const peers::ChatPeer& p) {
      const auto r = p.requetes();
      return std::any_of(r.begin(), r.end(), [](const auto& q) {
        return q.entete("Authorization") == std::string("Bearer ") + CLE;
      });
    };
    // Shows that the key does travel to its own server. Without this, its absence at the other one
    // would prove nothing.
    QTRY_VERIFY(avec_la_cle(a));

    // B typed key by key, then Return.
    auto* adresse = b.champ<QLineEdit>("ia_adresse");
    adresse->setFocus();
    adresse->selectAll();
    QTest::keyClicks(adresse, s(autre.base()));
    QCOMPARE(static_cast<int>(autre.requetes().size()), 0);
    // Receptions already counted belong to the first server. Waiting for more than this number
    // means waiting for the answer that follows Return.
    const int avant = static_cast<int>(recus.size());
    QTest::keyClick(adresse, Qt::Key_Return);
    // Compared without waiting: the field has to be empty by the time the key press returns,
    // before a request to the new address could pick up the old key.
    QCOMPARE(cle->text(), QString());
    QTRY_VERIFY(static_cast<int>(recus.size()) > avant);
    QTest::mouseClick(b.champ<QPushButton>("ia_tester"), Qt::LeftButton);
    // The button is greyed while a test runs, so its return to enabled marks the end and the
    // peer's log can be read.
    QTRY_VERIFY_WITH_TIMEOUT(b.champ<QPushButton>("ia_tester")->isEnabled(), 10000);
    const auto vus = autre.requetes();
    QCOMPARE(std::count_if(vus.begin(), vus.end(), [](const auto& q) { return q.chemin == "/v1/models"; }),
             1);
    // An empty optional means that the header is absent, which is stricter than a header with an
    // empty value.
    for (const auto& q : vus) QCOMPARE(q.entete("Authorization"), std::optional<std::string>());
    QCOMPARE(b.service.parametres().cle, std::string());

    // The preset empties the field as well; back on A, A's key comes back.
    b.choisir("ia_preset", 1);
    QCOMPARE(cle->text(), QString());
    QCOMPARE(b.service.parametres().cle, std::string());
    b.saisir_adresse(a.base());
    QTRY_COMPARE(cle->text(), QString::fromUtf8(CLE));
    QCOMPARE(b.service.parametres().cle, std::string(CLE));
  }

  // What the environment or .env imposes cannot be typed over: those fields
  // are greyed and say where the value comes from; the others stay open.
  void adresse_et_cle_grisees_quand_l_environnement_les_donne() {
    {
      // The control case: with an empty environment the three fields are open, so the greying
      // below can come only from the values in env. This window closes with the block.
      BacIa libre;
      QVERIFY(libre.champ<QComboBox>("ia_preset")->isEnabled());
      QVERIFY(libre.champ<QLineEdit>("ia_adresse")->isEnabled());
      QVERIFY(libre.champ<QLineEdit>("ia_cle")->isEnabled());
    }
    BacIa b;
    // Address and key are given different sources on purpose. A page that showed one source for
    // both would pass one of the checks below and fail the other.
    EnvironnementIa env;
    env.adresse = "http://127.0.0.1:9/v1";
    env.adresse_vient = Provenance::Environnement;
    env.cle = "sk-du-fichier-0123456789";
    env.cle_vient = Provenance::FichierEnv;
    ServiceIa service(*b.bac.settings, env, b.bac.chemins.private_dir / "ia_cle.json");
    ServicesNerio s = b.bac.services();
    s.service_ia = &service;
    auto w = b.bac.fenetre(std::move(s));
    auto* section = w->page_param()->section_ia();
    QVERIFY(!enfant<QComboBox>(section, "ia_preset")->isEnabled());
    auto* adresse = enfant<QLineEdit>(section, "ia_adresse");
    QVERIFY(!adresse->isEnabled());
    QCOMPARE(adresse->text(), QStringLiteral("http://127.0.0.1:9/v1"));
    auto* cle = enfant<QLineEdit>(section, "ia_cle");
    QVERIFY(!cle->isEnabled());
    QCOMPARE(cle->placeholderText(), QStringLiteral("fournie par MIMO_API_KEY (fichier .env)"));
    const QString provenance = enfant<QLabel>(section, "ia_provenance")->text();
    QVERIFY2(
        provenance.contains(QStringLiteral("Adresse imposée par MIMO_API_BASE (variable d'environnement).")),
        qPrintable(provenance));
    QVERIFY2(provenance.contains(QStringLiteral("Clé imposée par MIMO_API_KEY (fichier .env).")),
             qPrintable(provenance));
  }

  void chaque_verdict_sous_le_bouton_sans_bloquer_la_fenetre() {
    // An empty reponse means no server at all: the case then uses an address that refuses
    // connections. debut holds only the part of the verdict that can be known ahead, since the
    // model's name or the system's error may follow it. nom goes into the capture's file name.
    struct Cas {
      const char* nom;
      std::optional<Comportement> reponse;
      const char* debut;
    };
    const Cas cas[] = {
        {"connecte", Comportement::contenu("p").apres(std::chrono::milliseconds(300)),
         "✅ Connecté : modèle « "},
        {"cle_refusee", Comportement::statut_http(401).apres(std::chrono::milliseconds(300)),
         "🔑 Clé refusée par le serveur (HTTP 401)."},
        {"injoignable", std::nullopt, "❌ Serveur injoignable : "},
        {"pas_openai", Comportement::pas_json("<html><body>Routeur</body></html>"),
         "⚠️ Ce n'est pas un serveur de type OpenAI (HTTP 200) : « <html><body>Routeur</body></html> "
         "»."},
        {"erreur",
         Comportement::statut_http(404, "{\"error\":{\"message\":\"model 'mimo-v2.5' not found\"}}"),
         "⚠️ Le serveur refuse (HTTP 404) : « model 'mimo-v2.5' not found »."},
    };
    // A new window and peer for each case keep the count of POST requests at one per click, with
    // no verdict left over from the case before.
    for (const auto& c : cas) {
      BacIa b;
      peers::ChatPeer peer;
      if (c.reponse) peer.ajouter(*c.reponse);
      b.saisir_adresse(c.reponse ? peer.base() : peer.adresse_refusee());
      b.w->ouvrir_service_ia();
      auto* bouton = b.champ<QPushButton>("ia_tester");
      auto* verdict = enfant<QLabel>(b.section(), "ia_verdict");
      QTest::mouseClick(bouton, Qt::LeftButton);
      // The click came back before the server answered (the first two
      // answer after 300 ms; the others may already be in).
      if (c.reponse && c.reponse->silence.count() > 0) {
        QCOMPARE(verdict->text(), QStringLiteral("⏳ Test en cours…"));
        QVERIFY(!bouton->isEnabled());
      }
      QTRY_VERIFY_WITH_TIMEOUT(bouton->isEnabled(), 10000);
      QVERIFY2(verdict->text().startsWith(QString::fromUtf8(c.debut)), qPrintable(verdict->text()));
      // The wrapped verdict is laid out by the event loop, after the text.
      QTRY_VERIFY2(coupe(verdict).isEmpty(), qPrintable(coupe(verdict)));
      if (c.reponse) {
        const auto r = peer.requetes();
        // Only POST requests are counted, because entering the address also makes the section ask
        // this same peer for its models.
        QCOMPARE(std::count_if(r.begin(), r.end(), [](const auto& q) { return q.methode == "POST"; }), 1);
      }
      capturer(b.w->page_param(), QStringLiteral("service_ia_") + QString::fromUtf8(c.nom));
    }
  }

  // A model that answers the test: one card, once, whose button turns the
  // precise reading on and ticks its switch. A failed test offers nothing.
  void un_test_reussi_propose_une_fois_la_comprehension_precise() {
    BacIa b;
    const QString titre = QString::fromUtf8(app::TITRE_COMPREHENSION_PRECISE);
    // Returns positions in the feed and not just a number, so the same search tells how many cards
    // there are and which one to open.
    const auto cartes = [&] {
      std::vector<std::size_t> r;
      for (std::size_t i = 0; i < b.w->feed()->nombre(); ++i)
        if (b.w->feed()->entree(i).titre == titre) r.push_back(i);
      return r;
    };
    peers::ChatPeer peer;
    // A standing answer rather than a queued one, because the test is run several times against
    // this peer.
    peer.par_defaut(Comportement::contenu("p"));
    b.w->ouvrir_service_ia();
    auto* bouton = b.champ<QPushButton>("ia_tester");
    auto* verdict = enfant<QLabel>(b.section(), "ia_verdict");
    b.saisir_adresse(peer.adresse_refusee());
    QTest::mouseClick(bouton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(bouton->isEnabled() && verdict->text().startsWith(QStringLiteral("❌")), 10000);
    QVERIFY(cartes().empty());
    b.saisir_adresse(peer.base());
    for (int fois = 0; fois < 2; ++fois) {
      QTest::mouseClick(bouton, Qt::LeftButton);
      // Both halves matter. A click greys the button and replaces the verdict by the waiting text,
      // so an enabled button with a ✅ belongs to this round, even the second time, when the
      // previous verdict was the same.
      QTRY_VERIFY_WITH_TIMEOUT(bouton->isEnabled() && verdict->text().startsWith(QStringLiteral("✅")), 10000);
      QCOMPARE(cartes().size(), std::size_t(1));
    }
    auto* interrupteur = enfant<QCheckBox>(b.w->page_param(), "comprehension_precise");
    // The card is only an offer: two successful tests have left the switch off.
    QVERIFY(!interrupteur->isChecked());
    b.w->changer_page(QStringLiteral("accueil"));
    const std::size_t i = cartes().front();
    // bloc(i) can be null while the entry has no widget yet, so the page holding the feed is shown
    // first and the test waits before looking for the button.
    QTRY_VERIFY_WITH_TIMEOUT(b.w->feed()->bloc(i) != nullptr, 10000);
    auto* action = b.w->feed()->bloc(i)->findChild<QAbstractButton*>(QStringLiteral("action"));
    QVERIFY(action != nullptr);
    QCOMPARE(action->text(), QStringLiteral("Activer la compréhension précise"));
    capturer(b.w.get(), QStringLiteral("comprehension_precise_carte"));
    QTest::mouseClick(action, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(b.bac.settings->lire(reglage<bool>("comprehension_precise")), 10000);
    QVERIFY(interrupteur->isChecked());
    // The card is changed in place: the entry at the same index loses its button, so it cannot be
    // pressed twice, and its text gains the confirmation.
    QVERIFY(b.w->feed()->entree(i).bouton.isEmpty());
    QVERIFY(b.w->feed()->entree(i).texte.endsWith(QStringLiteral("Compréhension précise activée.")));
    // Already on: a later success offers nothing more.
    b.w->ouvrir_service_ia();
    capturer(b.w.get(), QStringLiteral("comprehension_precise_reglage"));
    QTest::mouseClick(bouton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(bouton->isEnabled(), 10000);
    QCOMPARE(cartes().size(), std::size_t(1));
  }

  void ouvrir_service_ia_montre_la_section_en_haut_de_la_page() {
    BacIa b;
    b.w->changer_page(QStringLiteral("accueil"));
    b.w->ouvrir_service_ia();
    QCOMPARE(b.w->page_courante(), QStringLiteral("parametres"));
    auto* canvas = b.w->page_param()->findChild<QScrollArea*>(QStringLiteral("canvas_param"));
    QScrollBar* barre = canvas->verticalScrollBar();
    // The section lies below the first screenful, so a bar still at 0 would mean that the page
    // opened without scrolling to it.
    QVERIFY(barre->value() > 0);
    QLabel* titre = nullptr;
    for (QLabel* l : b.w->page_param()->findChildren<QLabel*>())
      if (l->text() == QStringLiteral("🧠 SERVICE IA")) titre = l;
    QVERIFY(titre != nullptr);
    // The title's place is measured in the viewport, where 0 is the top edge. A top of 45 passes;
    // 120 passes only if the bar is at its maximum, because a section near the end cannot be
    // brought higher; -5 fails in either case, the title being partly hidden.
    const QRect r = rect_dans(titre, canvas->viewport());
    // At the top, or as high as the end of the page lets it go.
    QVERIFY2(r.top() >= 0 && (r.top() < 60 || barre->value() == barre->maximum()),
             qPrintable(QString::number(r.top())));
    QVERIFY(rect_dans(b.champ<QPushButton>("ia_tester"), canvas->viewport()).bottom() <
            canvas->viewport()->height());
  }
};

// Q_OBJECT is used in a .cpp here, so the generated .moc must be included after the class; without
// it the class's meta-object code would be missing at link time.
QTEST_MAIN(ServiceIaSectionTest)
#include "service_ia_section_test.moc"
