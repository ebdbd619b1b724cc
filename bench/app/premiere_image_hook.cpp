// Preloaded (LD_PRELOAD) into any Qt Widgets program by the start-up benchmark.
// At the end of the program's first painted frame it writes the CLOCK_MONOTONIC
// time in nanoseconds to the descriptor named by NERIA_PREMIERE_IMAGE_FD; with
// NERIA_REPOS_MS set it then lets the program run that long (deferred work
// done, event loop idle) and writes its peak RSS in kB. Then the process ends.
// NERIA_PHASES set: the times (CLOCK_MONOTONIC, ms) at which the application
// object was made, the window first shown and first painted go to stderr.
// NERIA_CAPTURE names a PNG file for a picture of the window as it is then
// (after the first frame, or after the idle time when there is one).
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

int descripteur() {
  const char* v = std::getenv("NERIA_PREMIERE_IMAGE_FD");
  return v != nullptr ? std::atoi(v) : -1;
}

void ecrire(const char* format, long long valeur) {
  char ligne[64];
  const int n = std::snprintf(ligne, sizeof ligne, format, valeur);
  if (n > 0 && write(descripteur(), ligne, static_cast<size_t>(n)) < 0) _exit(3);
}

QPointer<QWidget> fenetre;

void phase(const char* nom) {
  if (std::getenv("NERIA_PHASES") == nullptr) return;
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  std::fprintf(stderr, "phase %s %.3f\n", nom, t.tv_sec * 1000.0 + t.tv_nsec / 1e6);
}

void capturer() {
  const char* fichier = std::getenv("NERIA_CAPTURE");
  if (fichier != nullptr && fenetre) fenetre->grab().save(QString::fromLocal8Bit(fichier), "png");
}

void fin_de_premiere_image() {
  phase("frame");
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  ecrire("%lld\n", static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec);
  const char* repos = std::getenv("NERIA_REPOS_MS");
  if (repos == nullptr) {
    capturer();
    _exit(0);
  }
  QTimer::singleShot(std::atoi(repos), [] {
    capturer();
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    ecrire("%lld\n", static_cast<long long>(u.ru_maxrss));
    _exit(0);
  });
}

class PremiereImage : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (!montre_ && e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) {
      montre_ = true;
      phase("show");
    }
    if (!vu_ && e->type() == QEvent::Paint && o->isWidgetType()) {
      vu_ = true;
      phase("paint");
      fenetre = static_cast<QWidget*>(o)->window();
      // A zero timer is a posted call: it runs once this whole paint pass
      // (every widget of the window, then the flush) has returned, and before
      // anything the program itself posted from its own paint handlers.
      QTimer::singleShot(0, &fin_de_premiere_image);
    }
    return false;
  }

 private:
  bool vu_ = false;
  bool montre_ = false;
};

void installer() {
  if (descripteur() < 0) return;
  phase("application");
  // Any widget's paint: opaque children cover the window itself, which then
  // gets no paint event of its own.
  QCoreApplication::instance()->installEventFilter(new PremiereImage);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installer)
