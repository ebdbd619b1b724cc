// Closing the window ends the process at once, while a reply waits on a silent
// AI service, a capture records and a reply is being spoken, and without a
// crash at exit.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <cstdlib>
#include <iostream>

#include "app/window/nerio_pro.h"
#include "app/window/sortie.h"
#include "core/console.h"
#include "engine/startup.h"
#include "peers/chat_peer.h"
#include "testkit/temp_dir.h"
#include "voice/speech_input.h"
#include "voice/speech_output.h"

// Parent and child are the same executable: the test starts it again with --enfant, and main sends
// that copy to enfant. The child builds core, speech and window, starts work from timers, closes
// the window and leaves through quitter_sans_attendre. Its standard output is a pipe, so the
// parent can judge three things: an end within 15 seconds, the exit status, and the words "en
// vol".
extern char** environ;

namespace {

using namespace std::chrono_literals;

// The child: the real core, speech and window, closed while work is in flight.
int enfant(int argc, char** argv, const char* dossier) {
  nerio::console_vers(nullptr);
  auto* ia = new nerio::peers::ChatPeer;  // never destroyed: its thread holds a request
  // The reply comes after 30 s, twice the parent's 15 s limit, so an exit that waited for it would
  // fail the test.
  ia->par_defaut(nerio::peers::Comportement::contenu("trop tard").apres(30s));
  setenv("MIMO_API_KEY", "cle-de-test-0123456789", 1);
  setenv("MIMO_API_BASE", ia->base().c_str(), 1);
  nerio::Noyau& noyau = nerio::demarrer_noyau({nerio::chemins_depuis_source(dossier), nullptr});
  auto* voix = new nerio::SpeechOutput(noyau.settings);
  auto* micro = new nerio::SpeechInput(noyau.settings, {});
  auto* app = new QApplication(argc, argv);
  nerio::ServicesNerio s;
  s.settings = &noyau.settings;
  s.chemins = noyau.chemins;
  s.repondre = [m = &noyau.moteur](const std::string& t) -> std::optional<std::string> {
    return m->repondre(t);
  };
  s.parler = [voix](const std::string& t) { voix->parler(t); };
  s.ecouter = [micro](int d) { return micro->ecouter(d); };
  auto* w = new nerio::NerioPro(std::move(s));
  QTimer::singleShot(50, w, [w] {
    auto* entry = w->findChild<QLineEdit*>(QStringLiteral("entry"));
    entry->setText(QStringLiteral("zzz qqq"));  // no rule knows it: off to the AI service
    QTest::keyClick(entry, Qt::Key_Return);
    entry->setText(QStringLiteral("raconte une blague"));
    QTest::keyClick(entry, Qt::Key_Return);
    w->demarrer_ecoute_vocale();
  });
  // Closing 750 ms after the typing leaves time for the request to start. std::endl flushes at
  // once, so the words reach the pipe even if the exit skips the streams.
  QTimer::singleShot(800, w, [w, ia] {
    if (ia->nombre_requetes() == 1) std::cout << "en vol" << std::endl;
    w->close();
  });
  const int code = w->run();
  (void)app;
  // Nothing is returned after this call, so it must not come back.
  nerio::app::quitter_sans_attendre(code);
}

class FermetureTest : public QObject {
  Q_OBJECT
 private slots:
  void fermer_la_fenetre_termine_sans_attendre_les_fils() {
    nerio::test::TempDir dir;
    int tube[2];
    QVERIFY(pipe(tube) == 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, tube[1], 1);
    posix_spawn_file_actions_addclose(&actions, tube[0]);
    // The link is resolved in the spawned process before its image is replaced, so it still leads
    // to this test binary.
    const std::string exe = "/proc/self/exe", dossier = dir.path().string();
    std::vector<char*> argv{const_cast<char*>(exe.c_str()), const_cast<char*>("--enfant"),
                            const_cast<char*>(dossier.c_str()), nullptr};
    pid_t pid = 0;
    QVERIFY(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ) == 0);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end open, the read below would block for good on a child that
    // printed nothing.
    close(tube[1]);
    // The AI request alone would hold its thread for 30 seconds.
    int statut = 0;
    bool fini = false;
    for (auto debut = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - debut < 15s;) {
      if (waitpid(pid, &statut, WNOHANG) == pid) {
        fini = true;
        break;
      }
      QTest::qWait(20);
    }
    // A child past the limit is killed and reaped, so the read below finds the pipe closed and no
    // zombie stays.
    if (!fini) kill(pid, SIGKILL), waitpid(pid, &statut, 0);
    char tampon[64] = {};
    const auto n = read(tube[0], tampon, sizeof tampon - 1);
    close(tube[0]);
    QVERIFY2(fini, "the process waited for its background threads");
    QVERIFY2(WIFEXITED(statut), "the process crashed at exit");
    QCOMPARE(WEXITSTATUS(statut), 0);
    QVERIFY2(n > 0 && std::string(tampon).find("en vol") != std::string::npos,
             "the AI request was not in flight when the window closed");
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Handled before the QApplication here, because enfant makes its own. It gets an argument count
  // of 1, so Qt sees the program name alone.
  if (argc >= 3 && std::string(argv[1]) == "--enfant") return enfant(1, argv, argv[2]);
  QApplication app(argc, argv);
  FermetureTest t;
  return QTest::qExec(&t, argc, argv);
}

#include "exit_test.moc"
