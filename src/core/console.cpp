#include "core/console.h"

#include <iostream>
#include <mutex>

namespace nerio {

namespace {
std::mutex& verrou() {
  static auto* m = new std::mutex;  // outlives main: detached threads may still log
  return *m;
}
std::ostream* g_flux = &std::cout;
}  // namespace

void console_vers(std::ostream* flux) {
  std::lock_guard lock(verrou());
  g_flux = flux;
}

void console_ligne(std::string_view ligne) {
  std::lock_guard lock(verrou());
  if (g_flux == nullptr) return;
  *g_flux << ligne << '\n';
  g_flux->flush();
}

}  // namespace nerio
