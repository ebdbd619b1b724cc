#pragma once
// PortAudio probes every host API it was built with when it starts. On Linux,
// with no sound card or no sound server, ALSA and JACK then print a hundred
// lines of their own on standard error. Their messages are sent nowhere; what
// the user needs to know is said once, in one line (audio_output).
namespace nerio::platform {

// Sends ALSA's and JACK's messages nowhere. Idempotent; done before main as
// well, where JACK is also told not to start a server.
void faire_taire_les_sondes_audio();

// For the life of the object the process calls itself "neria" to the audio
// libraries: ALSA's JACK plugin names its client after the program and
// writes a warning of its own when that name is too long (a test program's
// often is). Made around PortAudio's start, under its lock.
class NomPourLesSondes {
 public:
  NomPourLesSondes();
  ~NomPourLesSondes();
  NomPourLesSondes(const NomPourLesSondes&) = delete;
  NomPourLesSondes& operator=(const NomPourLesSondes&) = delete;

 private:
  char* avant_ = nullptr;
};

}  // namespace nerio::platform
