#pragma once
// Console lines, captured for the life of the object.
#include <iostream>
#include <sstream>
#include <string>

#include "core/console.h"

namespace nerio::test {

class ConsoleCapturee {
 public:
  ConsoleCapturee() { console_vers(&flux_); }
  ~ConsoleCapturee() { console_vers(&std::cout); }
  ConsoleCapturee(const ConsoleCapturee&) = delete;
  ConsoleCapturee& operator=(const ConsoleCapturee&) = delete;
  std::string texte() const { return flux_.str(); }

 private:
  std::ostringstream flux_;
};

}  // namespace nerio::test
