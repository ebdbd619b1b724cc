#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

#include "platform/end_request.h"

namespace nerio::platform {

namespace {

int tube[2] = {-1, -1};

// Only what is safe in a signal handler: one write, errno kept.
void signaler(int) {
  const int sauve = errno;
  const char octet = 1;
  (void)!write(tube[1], &octet, 1);
  errno = sauve;
}

int preparer() {
  if (pipe2(tube, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  struct sigaction action {};
  action.sa_handler = signaler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &action, nullptr);
  return tube[0];
}

}  // namespace

int descripteur_fin_demandee() {
  static const int fd = preparer();
  return fd;
}

bool message_fin_de_session(const void*) {
  return false;  // the session's end arrives as SIGTERM or SIGHUP
}

}  // namespace nerio::platform
