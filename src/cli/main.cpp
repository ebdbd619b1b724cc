#include <iostream>

#include "core/version.h"

int main() {
  std::cout << "neria-cli " << nerio::version() << "\n";
  return 0;
}
