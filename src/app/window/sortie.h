#pragma once
// Ending the process once the window has closed.

namespace nerio::app {

// Flushes the standard streams, then ends the process at once: detached reply,
// capture and speech threads may still be running, and no destructor may race
// them.
[[noreturn]] void quitter_sans_attendre(int code);

}  // namespace nerio::app
