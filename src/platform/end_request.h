#pragma once
// The system asking the program to end (a session closing, kill, Ctrl+C in
// the terminal that started it), so the window closes as from its own button.

namespace nerio::platform {

// A descriptor that becomes readable once such a request has come, or -1
// where the request reaches the program another way (on Windows, as the
// window's own close message). Set up at the first call; later calls return
// the same descriptor.
int descripteur_fin_demandee();

}  // namespace nerio::platform
