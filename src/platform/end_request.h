#pragma once
// The system asking the program to end (a session closing, kill, Ctrl+C in
// the terminal that started it), so the window closes as from its own button.

namespace nerio::platform {

// A descriptor that becomes readable once such a request has come, or -1
// where the request reaches the program another way (on Windows, as the
// window's own close message). Set up at the first call; later calls return
// the same descriptor.
int descripteur_fin_demandee();

// True for the window message that says the session is ending now (Windows'
// WM_ENDSESSION with its flag set): the process may be ended as soon as it
// has been handled, so what is pending must be saved while handling it.
// `message` is the toolkit's native message (an MSG); always false elsewhere.
bool message_fin_de_session(const void* message);

}  // namespace nerio::platform
