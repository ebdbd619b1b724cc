#include <dlfcn.h>

#include <thread>

#include "platform/font_config.h"

namespace nerio::platform {
namespace {

// Never destroyed: a program that returns before waiting must not end on a
// thread still joinable.
std::thread& chargement() {
  static auto* t = new std::thread;
  return *t;
}

}  // namespace

void charger_config_polices() {
  if (chargement().joinable()) return;
  // Looked up in what is loaded: the toolkit brings fontconfig; neria-cli does not.
  using Init = int (*)();
  auto init = reinterpret_cast<Init>(::dlsym(RTLD_DEFAULT, "FcInit"));
  if (init == nullptr) return;
  // fontconfig sets its configuration up atomically: a toolkit call racing
  // this one is safe, only done twice.
  chargement() = std::thread([init] { init(); });
}

void attendre_config_polices() {
  if (chargement().joinable()) chargement().join();
}

}  // namespace nerio::platform
