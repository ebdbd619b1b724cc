#include "platform/local_time.h"

namespace nerio::platform {

std::tm heure_locale(std::time_t t) {
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) return std::tm{};
  return tm;
}

}  // namespace nerio::platform
