#pragma once
// What the speech worker needs from the platform for its own thread.
#include <string>

namespace nerio::voix_detail {

// Names the calling thread for debuggers and process lists.
void nommer_fil(const char* nom) noexcept;
// The calling thread's name as the system holds it; empty when unknown.
std::string nom_du_fil();

// COM for the calling thread as a single-threaded apartment (Windows); nothing
// elsewhere. Throws std::system_error when COM refuses.
class ApartementCom {
 public:
  ApartementCom();
  ~ApartementCom();
  ApartementCom(const ApartementCom&) = delete;
  ApartementCom& operator=(const ApartementCom&) = delete;

 private:
  [[maybe_unused]] bool initialise_ = false;  // only Windows has COM to undo
};

}  // namespace nerio::voix_detail
