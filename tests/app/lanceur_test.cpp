// The background launcher: failures reported by name, a bound on how many
// tasks run at once, every queued task run.
#include <QtTest>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/systeme/lanceur.h"

using namespace std::chrono_literals;

namespace {

// What the tasks did and what the launcher reported, waited on with a deadline.
struct Journal {
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::string> rapports;
  int finies = 0;
  int en_cours = 0;
  int max_en_cours = 0;
  bool libres = false;

  template <class Condition>
  bool attendre(Condition c) {
    std::unique_lock l(m);
    return cv.wait_for(l, 10s, [&] { return c(); });
  }
  void signaler(const std::string& ligne) {
    std::lock_guard l(m);
    rapports.push_back(ligne);
    cv.notify_all();
  }
  void finir() {
    std::lock_guard l(m);
    ++finies;
    cv.notify_all();
  }
};

}  // namespace

class TestLanceur : public QObject {
  Q_OBJECT
 private slots:
  void echec_signale_par_son_nom_et_la_suite_tourne_data() {
    QTest::addColumn<int>("genre");
    QTest::addColumn<QString>("attendu");
    QTest::newRow("std::exception") << 0 << QStringLiteral("❌ Calcul: disque plein");
    QTest::newRow("autre chose") << 1 << QStringLiteral("❌ Calcul: erreur inconnue");
  }
  void echec_signale_par_son_nom_et_la_suite_tourne() {
    QFETCH(int, genre);
    QFETCH(QString, attendu);
    Journal j;
    nerio::app::Lanceur lanceur(1, [&j](const std::string& l) { j.signaler(l); });
    lanceur.lancer("Calcul", [genre] {
      if (genre == 0) throw std::runtime_error("disque plein");
      throw 42;
    });
    lanceur.lancer("Suite", [&j] { j.finir(); });
    QVERIFY(j.attendre([&] { return j.finies == 1 && !j.rapports.empty(); }));
    std::lock_guard l(j.m);
    QCOMPARE(j.rapports, std::vector<std::string>{attendu.toStdString()});
  }

  void jamais_plus_que_la_borne_a_la_fois() {
    Journal j;
    constexpr int borne = 3;
    constexpr int taches = 10;
    nerio::app::Lanceur lanceur(borne, [&j](const std::string& l) { j.signaler(l); });
    for (int i = 0; i < taches; ++i) {
      lanceur.lancer("Attente", [&j] {
        std::unique_lock l(j.m);
        j.max_en_cours = std::max(j.max_en_cours, ++j.en_cours);
        j.cv.notify_all();
        j.cv.wait(l, [&] { return j.libres; });
        --j.en_cours;
        ++j.finies;
        j.cv.notify_all();
      });
    }
    QVERIFY(j.attendre([&] { return j.en_cours == borne; }));
    QTest::qWait(100);  // room for a worker past the bound to show up
    {
      std::lock_guard l(j.m);
      QCOMPARE(j.en_cours, borne);
      j.libres = true;
      j.cv.notify_all();
    }
    QVERIFY(j.attendre([&] { return j.finies == taches; }));
    std::lock_guard l(j.m);
    QCOMPARE(j.max_en_cours, borne);
    QVERIFY(j.rapports.empty());
  }

  void chaque_tache_tourne_une_fois_meme_lancees_de_plusieurs_fils() {
    Journal j;
    nerio::app::Lanceur lanceur(4, [&j](const std::string& l) { j.signaler(l); });
    std::vector<std::thread> fils;
    for (int f = 0; f < 4; ++f) {
      fils.emplace_back([&] {
        for (int i = 0; i < 100; ++i) lanceur.lancer("Compte", [&j] { j.finir(); });
      });
    }
    for (auto& f : fils) f.join();
    QVERIFY(j.attendre([&] { return j.finies == 400; }));
    QTest::qWait(50);
    std::lock_guard l(j.m);
    QCOMPARE(j.finies, 400);
  }
};

QTEST_GUILESS_MAIN(TestLanceur)
#include "lanceur_test.moc"
