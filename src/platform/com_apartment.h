#pragma once
// COM for the calling thread as a single-threaded apartment, which the
// Windows speech synthesiser needs; nothing elsewhere.
namespace nerio::platform {

// Throws std::system_error when COM refuses. Destroy it on the same thread.
class ApartementCom {
 public:
  ApartementCom();
  ~ApartementCom();
  ApartementCom(const ApartementCom&) = delete;
  ApartementCom& operator=(const ApartementCom&) = delete;

 private:
  [[maybe_unused]] bool initialise_ = false;  // only Windows has COM to undo
};

}  // namespace nerio::platform
