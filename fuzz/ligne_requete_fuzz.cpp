// Any bytes sent to the sign-in's loopback listener as a request: it answers
// or closes, never crashes, and only a redirect carrying its own state ends
// the wait (the fuzzer cannot guess it, so the wait never ends here).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "auth/loopback_listener.h"

namespace {

nerio::auth::EcouteurBoucle& ecouteur() {
  // One listener for the whole run, as a flow holds one while it waits.
  static auto* e = new nerio::auth::EcouteurBoucle(std::string(43, 'E'));
  return *e;
}

// A connection to the listener; aborts when it no longer listens.
int connecter() {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(ecouteur().port()));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  for (int essai = 0;; ++essai) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) std::abort();
    // No TIME_WAIT left behind: thousands of connections a second would
    // otherwise use up the local ports.
    const linger sec{1, 0};
    ::setsockopt(s, SOL_SOCKET, SO_LINGER, &sec, sizeof sec);
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return s;
    const int err = errno;
    ::close(s);
    if (err == ECONNREFUSED || essai == 100) std::abort();  // the listener is gone
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Sends the bytes as the request line and headers, reads what comes back.
void envoyer(const std::string& requete) {
  const int s = connecter();
  timeval attente{0, 200000};
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &attente, sizeof attente);
  (void)::send(s, requete.data(), requete.size(), MSG_NOSIGNAL);
  ::shutdown(s, SHUT_WR);
  char tampon[4096];
  while (::recv(s, tampon, sizeof tampon, 0) > 0) {
  }
  ::close(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string octets(reinterpret_cast<const char*>(data), size);
  // Mostly a request line after "GET ", so the fuzzer spends its time on
  // targets and parameters rather than on methods.
  envoyer((size > 0 && data[0] % 4 != 0 ? "GET " : "") + octets + "\r\n\r\n");
  return 0;
}
