#pragma once
// A size limit on written files stands in for a full disk; it binds root too.
// POSIX only.
#include <sys/resource.h>

#include <csignal>

namespace nerio::test {

class LimiteDeTaille {
 public:
  explicit LimiteDeTaille(rlim_t octets) {
    getrlimit(RLIMIT_FSIZE, &avant_);
    signal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit l = avant_;
    l.rlim_cur = octets;
    setrlimit(RLIMIT_FSIZE, &l);
  }
  ~LimiteDeTaille() {
    setrlimit(RLIMIT_FSIZE, &avant_);
    std::signal(SIGXFSZ, signal_);
  }
  LimiteDeTaille(const LimiteDeTaille&) = delete;
  LimiteDeTaille& operator=(const LimiteDeTaille&) = delete;

 private:
  rlimit avant_{};
  void (*signal_)(int) = nullptr;
};

}  // namespace nerio::test
