#pragma once
// Sliding-window limit on answered messages, shared by every message thread.
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace nerio {

class RateLimiter {
 public:
  using Horloge = std::function<double()>;  // wall-clock seconds with fractions
  static double horloge_murale();

  explicit RateLimiter(int max_requetes = 30, double fenetre = 60.0,
                       Horloge horloge = &RateLimiter::horloge_murale);

  // True when one more message may be answered now; the acceptance is recorded.
  // A refused call records nothing.
  bool autoriser();
  // Seconds until the oldest recorded acceptance leaves the window; never negative,
  // 0 when nothing is recorded. Records and drops nothing.
  double get_attente() const;
  std::size_t taille() const;

 private:
  int max_requetes_;
  double fenetre_;
  std::deque<double> requetes_;  // oldest first
  Horloge horloge_;
  mutable std::mutex mutex_;
};

}  // namespace nerio
