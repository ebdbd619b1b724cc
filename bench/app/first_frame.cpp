// Helper of app_startup_bench: opens a window, and at its first painted frame
// prints "<ms since process start> <peak RSS in kB>" and exits.
// Usage: neria_first_frame complete|minimale <scratch folder>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "app/nerio_pro.h"
#include "core/console.h"
#include "engine/startup.h"

namespace {

double ms_depuis_le_demarrage() {
  // Process start time from /proc, against the same clock (boot time).
  std::ifstream stat("/proc/self/stat");
  std::string champ;
  for (int i = 0; i < 22 && stat >> champ; ++i) {
  }
  const double debut_s = std::stod(champ) / static_cast<double>(sysconf(_SC_CLK_TCK));
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return (now.tv_sec + now.tv_nsec / 1e9 - debut_s) * 1000.0;
}

class PremiereImage : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint && !vu_ && o->isWidgetType()) {
      vu_ = true;
      // Once this paint pass (children included) has finished.
      QTimer::singleShot(0, [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        std::printf("%.3f %ld\n", ms_depuis_le_demarrage(), u.ru_maxrss);
        std::fflush(stdout);
        _exit(0);
      });
    }
    return QObject::eventFilter(o, e);
  }

 private:
  bool vu_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const bool complete = std::strcmp(argv[1], "complete") == 0;
  const std::filesystem::path bac = argv[2];
  QApplication app(argc, argv);
  PremiereImage filtre;
  std::unique_ptr<QWidget> fenetre;
  if (complete) {
    nerio::console_vers(nullptr);
    nerio::AppPaths chemins;
    chemins.source_dir = bac / "src";
    chemins.app_home = bac;
    chemins.data_dir = bac / "data";
    chemins.private_dir = bac / "private";
    nerio::Noyau& noyau = nerio::demarrer_noyau(nerio::Noyau::Options{chemins, nullptr});
    nerio::ServicesNerio s;
    s.settings = &noyau.settings;
    s.chemins = noyau.chemins;
    s.repondre = [m = &noyau.moteur](const std::string& t) -> std::optional<std::string> {
      return m->repondre(t);
    };
    fenetre = std::make_unique<nerio::NerioPro>(std::move(s));
  } else {
    fenetre = std::make_unique<QWidget>();
    fenetre->resize(1500, 920);
    auto* label = new QLabel(QStringLiteral("Bonjour"), fenetre.get());
    label->move(20, 20);
  }
  // Any widget's paint: opaque children cover the window itself, which then
  // gets no paint event of its own.
  app.installEventFilter(&filtre);
  fenetre->show();
  return app.exec();
}
