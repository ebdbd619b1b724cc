#pragma once
// JSON nested `niveaux` deep ("[[[…]]]"), to put inside a state file: the
// library recurses once per level when it copies, compares or writes a tree.
#include <cstddef>
#include <string>

namespace nerio::test {

inline std::string tableaux_imbriques(std::size_t niveaux) {
  return std::string(niveaux, '[') + std::string(niveaux, ']');
}

}  // namespace nerio::test
