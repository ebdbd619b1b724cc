// Saves pictures of the window for a person to look at: the home page at
// start, after a short typed exchange, the conversations page and the
// welcome dialog.
// Usage: neria_screenshot <output folder>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <cstdio>

#include "engine/startup.h"
#include "fenetre.h"

using namespace nerio;

namespace {

bool attendre(const std::function<bool()>& condition, int ms = 10000) {
  QElapsedTimer t;
  t.start();
  while (!condition()) {
    if (t.elapsed() > ms) return false;
    QTest::qWait(20);
  }
  return true;
}

bool sauver(QWidget* w, const QString& dossier, const char* nom) {
  QTest::qWait(50);
  const QString chemin = dossier + QLatin1Char('/') + QLatin1String(nom);
  if (!w->grab().save(chemin)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(chemin));
    return false;
  }
  std::printf("%s\n", qPrintable(chemin));
  return true;
}

void taper(QWidget* w, const QString& texte) {
  // One event per code point, so an emoji's two halves travel together.
  for (const char32_t cp : texte.toUcs4()) {
    const QString c = QString::fromUcs4(&cp, 1);
    QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, c, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, c, Qt::NoModifier);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString dossier = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  QDir().mkpath(dossier);
  qunsetenv("MIMO_API_KEY");  // the engine's own answers, never the network
  test::Bac bac;
  nerio::console_vers(nullptr);
  auto* noyau = new Noyau(Noyau::Options{bac.chemins, nullptr});
  ServicesNerio services = bac.services();
  services.settings = &noyau->settings;
  services.repondre = [m = &noyau->moteur](const std::string& t) -> std::optional<std::string> {
    return m->repondre(t);
  };
  auto w = bac.fenetre(std::move(services));
  if (!QTest::qWaitForWindowExposed(w.get())) return 1;
  bool ok = sauver(w.get(), dossier, "accueil.png");

  // As a user would: start a conversation, then type.
  w->nouvelle_conversation(true);
  auto* entry = w->findChild<QLineEdit*>(QStringLiteral("entry"));
  w->focus_chat();
  taper(entry, QStringLiteral("Bonjour Neria, quelle heure est-il ? 🙂"));
  QTest::keyClick(entry, Qt::Key_Return);
  ok = attendre([&] { return w->activites.size() >= 3; }) && ok;
  w->demarrer_ecoute_vocale();
  ok = attendre([&] { return !w->_micro_en_cours; }) && ok;
  ok = sauver(w.get(), dossier, "echange.png") && ok;

  w->changer_page(QStringLiteral("conversations"));
  ok = sauver(w.get(), dossier, "conversations.png") && ok;

  // The welcome dialog, open since half a second after start (no sign-in stored).
  ok = attendre([&] { return w->login_popup != nullptr; }) && ok;
  if (w->login_popup) ok = sauver(w->login_popup, dossier, "connexion.png") && ok;
  return ok ? 0 : 1;
}
