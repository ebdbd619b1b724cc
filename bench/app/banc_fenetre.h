// The main() of the window's benchmarks: headless unless told otherwise, the
// program's console silenced, and an exit that does not wait for the threads
// an iteration leaves behind (replies, the speech worker).
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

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
