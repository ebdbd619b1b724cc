#pragma once
// PortAudio is initialised per user (the speech worker, each recording) and
// its set-up calls are not thread-safe: initialise, terminate, open and close
// all go through one process-wide lock.
#include <mutex>

namespace nerio::voix_detail {

std::mutex& verrou_portaudio();

// Pa_Initialize for the object's life; throws std::runtime_error when refused.
class SessionPortAudio {
 public:
  SessionPortAudio();
  ~SessionPortAudio();
  SessionPortAudio(const SessionPortAudio&) = delete;
  SessionPortAudio& operator=(const SessionPortAudio&) = delete;
};

}  // namespace nerio::voix_detail
