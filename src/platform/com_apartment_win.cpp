#include <windows.h>

#include <objbase.h>

#include <system_error>

#include "platform/com_apartment.h"

namespace nerio::platform {

ApartementCom::ApartementCom() {
  const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // S_FALSE: already initialised on this thread, which still needs its uninitialise.
  if (FAILED(hr)) throw std::system_error(static_cast<int>(hr), std::system_category(), "CoInitializeEx");
  initialise_ = true;
}

ApartementCom::~ApartementCom() {
  if (initialise_) CoUninitialize();
}

}  // namespace nerio::platform
