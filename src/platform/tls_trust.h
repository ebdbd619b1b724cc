#pragma once
// Which certificates HTTPS clients trust.

namespace nerio::platform {

// True where TLS must be told to use the system's own certificate store
// (Windows, whatever TLS back end the HTTP library was built with); false
// where the library's default bundle already is the system's.
bool certificats_du_systeme();

}  // namespace nerio::platform
