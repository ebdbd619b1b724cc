#pragma once
// The kernel's flags of the mapping that holds an address (VmFlags in
// /proc/self/smaps: "hg" for memory advised to use large pages). Linux only;
// empty elsewhere or when no mapping holds it.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace nerio::test {

inline std::string drapeaux_memoire(const void* adresse) {
  std::ifstream smaps("/proc/self/smaps");
  const auto a = reinterpret_cast<std::uintptr_t>(adresse);
  std::string ligne;
  bool dedans = false;
  while (std::getline(smaps, ligne)) {
    unsigned long debut = 0, fin = 0;
    char tiret = 0;
    // A mapping's first line: "start-end perms offset dev inode [path]".
    if (std::sscanf(ligne.c_str(), "%lx%c%lx", &debut, &tiret, &fin) == 3 && tiret == '-' &&
        ligne.find(':') > ligne.find(' ')) {
      dedans = a >= debut && a < fin;
    } else if (dedans && ligne.rfind("VmFlags:", 0) == 0) {
      return ligne.substr(8) + " ";
    }
  }
  return {};
}

// Whether the mapping holding `adresse` is advised to use large pages.
inline bool grandes_pages_demandees(const void* adresse) {
  return drapeaux_memoire(adresse).find(" hg ") != std::string::npos;
}

}  // namespace nerio::test
