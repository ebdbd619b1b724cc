// Any bytes as "notes.txt": loading never fails, what it shows can always be
// saved, and reading the saved file gives the same text with the one line end
// a save adds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/notes_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view octets(reinterpret_cast<const char*>(data), size);
  const std::string texte = nerio::notes_depuis_octets(octets);
  std::string sauve;
  try {
    sauve = nerio::notes_vers_octets(texte);
  } catch (const std::runtime_error&) {
    std::abort();  // a text the page showed must be savable
  }
  if (nerio::notes_depuis_octets(sauve) != texte + "\n") std::abort();
  return 0;
}
