#include "security/rate_limiter.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace nerio {

double RateLimiter::horloge_murale() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

RateLimiter::RateLimiter(int max_requetes, double fenetre, Horloge horloge)
    : max_requetes_(max_requetes), fenetre_(fenetre), horloge_(std::move(horloge)) {}

bool RateLimiter::autoriser() {
  std::lock_guard<std::mutex> verrou(mutex_);
  const double maintenant = horloge_();
  // A time exactly one window old has left it.
  std::erase_if(requetes_, [&](double t) { return !(maintenant - t < fenetre_); });
  if (requetes_.size() >= static_cast<std::size_t>(std::max(max_requetes_, 0))) return false;
  requetes_.push_back(maintenant);
  return true;
}

double RateLimiter::get_attente() const {
  std::lock_guard<std::mutex> verrou(mutex_);
  if (requetes_.empty()) return 0.0;
  const double maintenant = horloge_();
  // The smallest time, not the first: a wall clock set back can break the order.
  const double plus_ancienne = *std::min_element(requetes_.begin(), requetes_.end());
  return std::max(0.0, fenetre_ - (maintenant - plus_ancienne));
}

std::size_t RateLimiter::taille() const {
  std::lock_guard<std::mutex> verrou(mutex_);
  return requetes_.size();
}

}  // namespace nerio
