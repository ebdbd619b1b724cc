// The main() of the window's benchmarks: headless unless told otherwise, the
// program's console silenced, and an exit that does not wait for the threads
// an iteration leaves behind (replies, the speech worker).
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "core/console.h"

namespace nerio::bench {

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
