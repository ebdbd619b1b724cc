// PortAudio, opened at the first capture or playback.
#pragma GCC visibility push(hidden)
#include <portaudio.h>

#include "app/deferred/differe.h"

namespace {
nerio::differe::Bibliotheque portaudio{NERIA_SONAME_PORTAUDIO, {}, nullptr};
}  // namespace

NERIA_DIFFERE(portaudio, int, Pa_GetVersion, (), (), 0)
NERIA_DIFFERE(portaudio, PaError, Pa_Initialize, (), (), paNotInitialized)
NERIA_DIFFERE(portaudio, PaDeviceIndex, Pa_GetDefaultOutputDevice, (), (), paNoDevice)
NERIA_DIFFERE(portaudio, PaError, Pa_Terminate, (), (), paNotInitialized)
NERIA_DIFFERE(portaudio, const char*, Pa_GetErrorText, (PaError e), (e), "bibliothèque PortAudio absente")
NERIA_DIFFERE(portaudio, PaError, Pa_OpenDefaultStream,
              (PaStream * *flux, int entrees, int sorties, PaSampleFormat format, double frequence,
               unsigned long trame, PaStreamCallback* cb, void* donnees),
              (flux, entrees, sorties, format, frequence, trame, cb, donnees), paNotInitialized)
NERIA_DIFFERE(portaudio, const PaDeviceInfo*, Pa_GetDeviceInfo, (PaDeviceIndex i), (i), nullptr)
NERIA_DIFFERE(portaudio, PaError, Pa_OpenStream,
              (PaStream * *flux, const PaStreamParameters* entree, const PaStreamParameters* sortie,
               double frequence, unsigned long trame, PaStreamFlags options, PaStreamCallback* cb,
               void* donnees),
              (flux, entree, sortie, frequence, trame, options, cb, donnees), paNotInitialized)
NERIA_DIFFERE(portaudio, PaError, Pa_StartStream, (PaStream * s), (s), paNotInitialized)
NERIA_DIFFERE(portaudio, PaError, Pa_StopStream, (PaStream * s), (s), paNotInitialized)
NERIA_DIFFERE(portaudio, PaError, Pa_AbortStream, (PaStream * s), (s), paNotInitialized)
NERIA_DIFFERE(portaudio, PaError, Pa_CloseStream, (PaStream * s), (s), paNotInitialized)
NERIA_DIFFERE(portaudio, PaError, Pa_ReadStream, (PaStream * s, void* tampon, unsigned long n),
              (s, tampon, n), paNotInitialized)
NERIA_DIFFERE(portaudio, PaError, Pa_WriteStream, (PaStream * s, const void* tampon, unsigned long n),
              (s, tampon, n), paNotInitialized)
NERIA_DIFFERE(portaudio, signed long, Pa_GetStreamReadAvailable, (PaStream * s), (s), paNotInitialized)
#pragma GCC visibility pop
