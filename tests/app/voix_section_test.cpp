// The settings page's "🎙️ VOIX" section: who recognises speech, the
// transcription service's presets, its key kept out of config.json, and
// "Tester", which sends a phrase the system's voice synthesised to a local
// service and shows each verdict without blocking the window.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>
#include <filesystem>
#include <string>

#include "app/pages/parametres_page.h"
#include "app/feed/feed.h"
#include "app/pages/voix_section.h"
#include "engine/service_ia.h"
#include "banc_section.h"
#include "fenetre.h"
#include "geometrie.h"
#include "peers/hub_peer.h"
#include "peers/transcription_peer.h"
#include "voice/modele_tiny.h"
#include "testkit/env.h"

using namespace nerio;
using namespace nerio::test;
namespace fs = std::filesystem;

namespace {

// Typed into the key field, expected by the local service and searched for in the files on disk,
// so the text has to be distinctive enough never to turn up in another file by chance.
constexpr const char* CLE = "sk-audio-9d41c0e2";

// Adds a key store of its own to the section fixture. The base class is built first, so
// `bac.chemins` is ready when `cle` takes its path from it.
struct BacVoix : BacSection {
  CleIa cle{bac.chemins.private_dir / "reconnaissance_cle.json"};

  // An empty `hub` leaves the environment as it is. Otherwise HF_ENDPOINT is set before `ouvrir`,
  // so the window is built with it already in place.
  explicit BacVoix(std::string hub = {}) {
    ServicesNerio s = bac.services();
    // The services get a pointer, not a copy: the window writes through this very object, into the
    // fixture's own directory.
    s.cle_reconnaissance = &cle;
    if (!hub.empty()) qputenv("HF_ENDPOINT", QByteArray::fromStdString(hub));
    ouvrir(std::move(s));
  }
  app::SectionVoix* section() { return w->page_param()->section_voix(); }
  QWidget* zone() override { return section(); }
  // Reads the settings store rather than the widget, so a comparison shows that a choice was
  // really saved and not merely displayed.
  std::string reglage_texte(const char* cle_reglage) const {
    return bac.settings->lire(Reglage<std::string_view>{indice_reglage(cle_reglage)});
  }
};

}  // namespace

// Each test builds its own BacVoix, and the table and download tests build one per case, so
// settings, key file and window start fresh every time.
class VoixSectionTest : public QObject {
  Q_OBJECT
 private slots:
  void reconnaissance_et_presets_enregistres() {
    BacVoix b;
    auto* mode = b.champ<QComboBox>("voix_reconnaissance");
    QCOMPARE(mode->currentText(), QStringLiteral("Google (par défaut)"));
    // The stored value is a word, not the index: entry 1 gives "service" and entry 2 gives
    // "integree".
    b.choisir("voix_reconnaissance", 1);
    QCOMPARE(b.reglage_texte("reconnaissance"), "service");
    b.choisir("voix_reconnaissance", 2);
    QCOMPARE(b.reglage_texte("reconnaissance"), "integree");

    QCOMPARE(b.champ<QComboBox>("voix_preset")->currentIndex(), 0);  // the default address is whisper.cpp's
    // One preset choice fills two settings, the address and the model; both are checked, as is the
    // address field.
    b.choisir("voix_preset", 1);
    QCOMPARE(b.champ<QLineEdit>("voix_adresse")->text(), QStringLiteral("http://127.0.0.1:8000/v1"));
    QCOMPARE(b.reglage_texte("reconnaissance_adresse"), "http://127.0.0.1:8000/v1");
    QCOMPARE(b.reglage_texte("reconnaissance_modele"), "Systran/faster-whisper-small");
    // LocalAI shares whisper.cpp's port: the choice stays LocalAI's.
    b.choisir("voix_preset", 2);
    QCOMPARE(b.champ<QComboBox>("voix_preset")->currentIndex(), 2);
    QCOMPARE(b.reglage_texte("reconnaissance_modele"), "whisper-1");
    // An address that matches no preset turns the choice to "Autre". The final slash is dropped on
    // saving: ".../v1/" typed is ".../v1" stored.
    b.saisir("voix_adresse", "http://192.168.1.9:9000/v1/");
    QCOMPARE(b.champ<QComboBox>("voix_preset")->currentText(), QStringLiteral("Autre"));
    QCOMPARE(b.reglage_texte("reconnaissance_adresse"), "http://192.168.1.9:9000/v1");

    // Shown again as stored when the page is built anew.
    BacVoix autre;
    // Written straight to the settings, with no combo box involved; the second window, built
    // afterwards, can only have got index 1 by reading the store.
    autre.bac.settings->modifier_config("reconnaissance", std::string("service"));
    ServicesNerio s = autre.bac.services();
    auto w2 = autre.bac.fenetre(std::move(s));
    QCOMPARE(enfant<QComboBox>(w2->page_param()->section_voix(), "voix_reconnaissance")->currentIndex(), 1);
  }

  void la_cle_va_au_coffre_et_jamais_dans_config() {
    BacVoix b;
    auto* cle = b.champ<QLineEdit>("voix_cle");
    QCOMPARE(cle->echoMode(), QLineEdit::Password);
    cle->setFocus();
    QTest::keyClicks(cle, CLE);
    // Key clicks alone do not end the editing, so the signal that Enter or leaving the field would
    // send is emitted by hand.
    emit cle->editingFinished();
    QTRY_COMPARE(b.champ<QLabel>("voix_etat_cle")->text(), QStringLiteral("Clé enregistrée dans un fichier lisible par ton compte seul (aucun trousseau disponible)."));
    // A new CleIa on the same path has to read the file, so this checks what reached the disk and
    // not what the fixture's object remembers.
    QCOMPARE(CleIa(b.bac.chemins.private_dir / "reconnaissance_cle.json").lire(), CLE);
    // Changes a setting while the key is held, so the scan below also covers settings saved after
    // the key.
    b.saisir("voix_adresse", "http://127.0.0.1:8000/v1");
    for (const auto& e : fs::recursive_directory_iterator(b.bac.dir.path())) {
      if (!e.is_regular_file()) continue;
      const bool a_la_cle = lire_fichier(e.path()).value_or("").find(CLE) != std::string::npos;
      // The equality works both ways: the key file must contain the key, and every other regular
      // file under the fixture's directory must not.
      QCOMPARE(a_la_cle, e.path() == b.bac.chemins.private_dir / "reconnaissance_cle.json");
    }
  }

  void tester_envoie_une_phrase_synthetisee_et_montre_chaque_verdict() {
    struct Cas {
      const char* nom;
      const char* cle_du_service;  // nullptr: nothing listens
      const char* cle_saisie;
      const char* debut;
    };
    // The key the service expects and the key typed vary separately: in "cle_refusee" the service
    // wants CLE, gets "sk-mauvaise" and answers 401.
    const Cas cas[] = {
        {"reconnu", "", "", "✅ Service joignable : « Bonjour Neria. » reconnu en "},
        {"avec_cle", CLE, CLE, "✅ Service joignable : « Bonjour Neria. » reconnu en "},
        {"cle_refusee", CLE, "sk-mauvaise", "🔑 Clé refusée par le service (HTTP 401)."},
        {"injoignable", nullptr, "", "❌ Service injoignable : connexion refusée"},
    };
    for (const auto& c : cas) {
      BacVoix b;
      std::optional<peers::TranscriptionPeer> pair;
      // The reply has a space at each end while the expected verdict quotes « Bonjour Neria. »
      // without them, so the section has to trim it.
      if (c.cle_du_service != nullptr) pair.emplace(" Bonjour Neria. ", c.cle_du_service);
      b.saisir("voix_adresse", pair ? pair->adresse() : "http://127.0.0.1:9/v1");
      b.champ<QLineEdit>("voix_cle")->setText(QString::fromUtf8(c.cle_saisie));
      b.w->changer_page("parametres");
      b.w->page_param()->montrer_section_voix();
      auto* bouton = b.champ<QPushButton>("voix_tester");
      auto* verdict = b.champ<QLabel>("voix_verdict");
      QTest::mouseClick(bouton, Qt::LeftButton);
      QCOMPARE(verdict->text(), QStringLiteral("⏳ Test en cours…"));  // the click came back at once
      // The button is enabled again only when the test is over, which makes it the signal that the
      // verdict is final.
      QTRY_VERIFY_WITH_TIMEOUT(bouton->isEnabled(), 15000);
      // Only the beginning is compared, since a successful verdict goes on after "reconnu en "
      // with a part the table does not fix.
      QVERIFY2(verdict->text().startsWith(QString::fromUtf8(c.debut)), qPrintable(verdict->text()));
      // The wrapped verdict is measured once the layout has taken its new height.
      QTRY_VERIFY2(coupe(verdict).isEmpty(), qPrintable(coupe(verdict)));
      if (pair) {
        const auto r = pair->requetes();
        // Exactly one request, even when the key is refused: a 401 must not lead to a second try.
        QCOMPARE(r.size(), std::size_t{1});
        // Real speech: a plausible length and loudness, as the service checks.
        QCOMPARE(QString::fromStdString(r[0].probleme), QString());
        QCOMPARE(r[0].langue, std::string("fr"));
        QVERIFY(r[0].echantillons > 8000 && r[0].echantillons < 48000);
      }
      capturer(b.w->page_param(), QStringLiteral("voix_") + QString::fromUtf8(c.nom));
    }
  }

  // The built-in model from a hub: the section's bar and the feed's card
  // follow it; the card's "Annuler" stops it and leaves nothing behind.
  void modele_integre_telecharge_avec_sa_progression_ou_arrete() {
    const auto fichiers = test::fichiers_tiny();
    QVERIFY2(!fichiers.empty(), "whisper-tiny could not be had from the hub");
    peers::HubPeer hub(fichiers);
    // The cancelled round comes first, on a slowed hub so that there is time to stop it. The
    // second round has a new fixture, hence no model yet, and runs to the end.
    for (const bool arreter : {true, false}) {
      if (arreter) hub.ralentir();
      BacVoix b(hub.adresse());
      b.choisir("voix_reconnaissance", 2);
      b.choisir("voix_modele_integre", 0);
      QCOMPARE(b.reglage_texte("reconnaissance_modele"), "tiny");
      auto* info = b.champ<QLabel>("voix_modele_info");
      QVERIFY2(info->text().contains(QStringLiteral("pas encore téléchargé")), qPrintable(info->text()));
      b.w->changer_page("parametres");
      b.w->page_param()->montrer_section_voix();
      auto* bouton = b.champ<QPushButton>("voix_telecharger");
      QVERIFY(bouton->isVisible() && bouton->isEnabled());
      QTest::mouseClick(bouton, Qt::LeftButton);
      auto* barre = b.champ<QProgressBar>("voix_progres");
      QVERIFY(barre->isVisible());
      // Looks the card up by its title at each call, so no pointer is kept while events run and
      // the list may change. Null when there is no such card.
      const auto carte = [&]() -> const app::Activite* {
        for (const auto& a : b.w->activites())
          if (a.titre == app::TITRE_TELECHARGEMENT) return &a;
        return nullptr;
      };
      QVERIFY(carte() != nullptr);
      QCOMPARE(carte()->bouton, QStringLiteral("Annuler"));
      QTRY_VERIFY_WITH_TIMEOUT(barre->value() > 0, 10000);
      QVERIFY2(carte()->texte.contains(QStringLiteral("Téléchargement du modèle « tiny » : ")),
               qPrintable(carte()->texte));
      capturer(b.w.get(), arreter ? QStringLiteral("telechargement_en_cours") : QStringLiteral("telechargement_debut"));
      if (arreter) {  // the feed's card, for review
        QTRY_VERIFY_WITH_TIMEOUT(barre->value() > 50, 10000);
        b.w->changer_page("accueil");
        capturer(b.w.get(), QStringLiteral("telechargement_carte"));
        b.w->changer_page("parametres");
      }
      const fs::path dossier = b.bac.chemins.data_dir / "modeles";
      if (arreter) {
        // The card is named by its title, the same text `carte` searches for.
        emit b.w->feed()->action(app::TITRE_TELECHARGEMENT);  // the card's button, as the feed hands it over
        QTRY_VERIFY_WITH_TIMEOUT(carte()->statut == app::Statut::erreur, 10000);
        QCOMPARE(carte()->texte, QStringLiteral("Modèle « tiny » non téléchargé : téléchargement annulé."));
        QVERIFY(carte()->bouton.isEmpty());
        // `is_empty` throws on a missing path, so the directory must exist and hold nothing, not
        // even a partial file.
        QVERIFY(fs::is_empty(dossier));
        // After a cancel the download can be started again; once the model is present, the button
        // stays disabled, as checked at the end of the other round.
        QVERIFY(bouton->isEnabled());
        continue;
      }
      // A complete download gets a far longer limit than the cancel, since the whole model has to
      // arrive.
      QTRY_VERIFY_WITH_TIMEOUT(carte()->statut == app::Statut::terminee, 60000);
      QVERIFY2(carte()->texte.startsWith(QStringLiteral("Modèle « tiny » prêt (78 Mo), gardé dans ")),
               qPrintable(carte()->texte));
      QVERIFY(fs::exists(dossier / "ggml-whisper-tiny.bin"));
      QVERIFY2(info->text().endsWith(QStringLiteral("présent.")), qPrintable(info->text()));
      QVERIFY(!bouton->isEnabled());
      QVERIFY(!barre->isVisible());
      capturer(b.w->page_param(), QStringLiteral("voix_modele_present"));
    }
    // The variable belongs to the process and outlives each BacVoix, so it is removed once both
    // rounds are done.
    qunsetenv("HF_ENDPOINT");
  }
};

// Runs the private slots in the order they are declared. The class is defined in a .cpp file, so
// its generated moc code has to be included after it.
QTEST_MAIN(VoixSectionTest)
#include "voix_section_test.moc"
