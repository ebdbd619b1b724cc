// One card per capture: the "Micro" card becomes, in place, what was
// understood or why nothing was (the microphone's reason), never "EN COURS"
// for ever and never a second card.
#include <QLabel>
#include <stdexcept>

#include "app/drawing/widgets.h"
#include "app/model/activite.h"
#include "fenetre.h"
#include "voice/speech_input.h"

using namespace nerio;
using namespace nerio::test;

namespace {

std::vector<std::size_t> entrees(const NerioPro& w, const QString& titre) {
  std::vector<std::size_t> r;
  for (std::size_t i = 0; i < w.feed()->nombre(); ++i)
    if (w.feed()->entree(i).titre == titre) r.push_back(i);
  return r;
}

// What the microphone double does when asked to listen.
enum class Micro { reconnait, echoue, leve, muet_sans_raison };

}  // namespace

class MicroEchecTest : public QObject {
  Q_OBJECT
 private slots:
  void la_carte_micro_finit_avec_la_capture_data() {
    QTest::addColumn<int>("micro");
    QTest::addColumn<QString>("raison");  // what the microphone says, or the exception's text
    QTest::addColumn<QString>("titre");
    QTest::addColumn<QString>("statut");
    QTest::addColumn<QString>("texte");
    const QString non_comprise = QStringLiteral("Phrase non comprise");
    const QString reessayer = QStringLiteral("À RÉESSAYER");
    QTest::newRow("pas de micro")
        << int(Micro::echoue) << QStringLiteral("aucun micro disponible, ou il n'a rien enregistré") << non_comprise
        << reessayer << QStringLiteral("Écoute impossible : aucun micro disponible, ou il n'a rien enregistré.");
    QTest::newRow("erreur d'enregistrement")
        << int(Micro::leve) << QStringLiteral("flux audio interrompu") << non_comprise << reessayer
        << QStringLiteral("Écoute impossible : flux audio interrompu.");
    QTest::newRow("rien, sans raison donnée")
        << int(Micro::muet_sans_raison) << QString() << non_comprise << reessayer
        << QStringLiteral("Je n'ai rien reconnu. Vérifie le micro ou écris ton message.");
    QTest::newRow("phrase reconnue") << int(Micro::reconnait) << QString() << QStringLiteral("Tu as dit")
                                     << QStringLiteral("COMPRIS") << QStringLiteral("bonjour");
  }
  void la_carte_micro_finit_avec_la_capture() {
    QFETCH(int, micro);
    QFETCH(QString, raison);
    QFETCH(QString, titre);
    QFETCH(QString, statut);
    QFETCH(QString, texte);
    Bac bac;
    ServicesNerio s = bac.services();
    s.ecouter_en_detail = [micro, r = raison.toStdString()](int) -> SpeechInput::Ecoute {
      switch (static_cast<Micro>(micro)) {
        case Micro::reconnait:
          return {"bonjour", {}};
        case Micro::echoue:
          return {{}, r};
        case Micro::leve:
          throw std::runtime_error(r);
        case Micro::muet_sans_raison:
          break;
      }
      return {};
    };
    auto w = bac.fenetre(std::move(s));
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTest::mouseClick(enfant<QWidget>(w.get(), "micro_button"), Qt::LeftButton);
    QCOMPARE(entrees(*w, QStringLiteral("Micro")).size(), std::size_t(1));
    const std::size_t place = entrees(*w, QStringLiteral("Micro")).at(0);
    const std::uint64_t id = w->feed()->entree(place).id;
    QTRY_VERIFY(enfant<QWidget>(w.get(), "micro_button")->isEnabled());
    // The same card, ended in place: no "Micro" card left, and no other card
    // for this capture.
    QVERIFY(entrees(*w, QStringLiteral("Micro")).empty());
    QCOMPARE(entrees(*w, titre), std::vector<std::size_t>{place});
    std::size_t cartes = 0;
    for (std::size_t i = 0; i < w->feed()->nombre(); ++i)
      cartes += w->feed()->entree(i).genre == app::Genre::carte ? 1 : 0;
    QCOMPARE(cartes, std::size_t(1));
    const app::Activite& carte = w->feed()->entree(place);
    QCOMPARE(carte.id, id);
    QCOMPARE(carte.status, statut);
    QCOMPARE(carte.texte, texte);
    // And drawn so, blue for both outcomes.
    QWidget* bloc = w->feed()->bloc(place);
    QVERIFY(bloc != nullptr);
    auto* badge = bloc->findChild<QLabel*>(QStringLiteral("badge"));
    QCOMPARE(badge->text(), statut);
    QCOMPARE(badge->palette().color(QPalette::Window), app::Palette::blue);
    QCOMPARE(bloc->findChild<app::TexteBloc*>(QStringLiteral("texte"))->texte(), texte);
  }

  // The real microphone switched off in the settings: its own reason.
  void micro_desactive_dit_pourquoi() {
    Bac bac;
    bac.settings->modifier_config("ecoute_auto", false);
    // Never destroyed, as in the program: the detached capture thread holds it.
    auto* micro = new SpeechInput(*bac.settings, SpeechInput::Options{"", "http://127.0.0.1:9/speech"});
    ServicesNerio s = bac.services();
    s.ecouter_en_detail = [micro](int d) { return micro->ecouter_en_detail(d); };
    auto w = bac.fenetre(std::move(s));
    QTest::mouseClick(enfant<QWidget>(w.get(), "micro_button"), Qt::LeftButton);
    QTRY_VERIFY(enfant<QWidget>(w.get(), "micro_button")->isEnabled());
    const app::Activite& carte = w->feed()->entree(entrees(*w, QStringLiteral("Phrase non comprise")).at(0));
    QCOMPARE(carte.status, QStringLiteral("À RÉESSAYER"));
    QCOMPARE(carte.texte,
             QStringLiteral("Écoute impossible : le micro est désactivé dans les réglages (ecoute_auto)."));
  }
};

QTEST_MAIN(MicroEchecTest)
#include "micro_echec_test.moc"
