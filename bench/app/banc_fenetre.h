// The main() of the window's benchmarks: headless unless told otherwise, the
// program's console silenced, and an exit that does not wait for the threads
// an iteration leaves behind (replies, the speech worker).
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/window/nerio_pro.h"
#include "app/window/services.h"
#include "core/console.h"
#include "testkit/temp_dir.h"

namespace nerio::bench {

// A window's folders in a scratch directory, with speech that does nothing.
struct Bac {
  test::TempDir dir;
  AppPaths chemins;
  std::unique_ptr<Settings> settings;
  Bac() {
    chemins.source_dir = std::filesystem::path(NERIA_SOURCE_ROOT);
    chemins.app_home = dir.path();
    chemins.data_dir = dir / "data";
    chemins.private_dir = dir / "private";
    settings = std::make_unique<Settings>(chemins.config_file());
  }
  ServicesNerio services() {
    ServicesNerio s;
    s.settings = settings.get();
    s.chemins = chemins;
    s.parler = [](const std::string&) {};
    return s;
  }
};

// Shows the window and lets it settle: on screen, every page built after
// the first frame, the feed at rest, then a quiet moment. A pause measured
// afterwards is the work measured, not what start-up does in the background.
inline void installer(NerioPro& w) {
  w.show();
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 5000 && (w.windowHandle() == nullptr || !w.windowHandle()->isExposed()))
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  w.construire_pages_restantes();
  t.restart();
  while (t.elapsed() < 5000 && (w.feed() == nullptr || !w.feed()->au_repos()))
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  t.restart();
  while (t.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

[[noreturn]] inline void executer_bancs_fenetre(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  console_vers(nullptr);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::fflush(nullptr);
  std::quick_exit(0);
}

}  // namespace nerio::bench
