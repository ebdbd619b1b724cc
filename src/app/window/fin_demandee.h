#pragma once
// The end the system asks for (platform/end_request.h: a signal, the session
// closing) ends the program whatever closing the window would do, so it
// leaves with 0 after saving what is pending.
#include <functional>

class QObject;

namespace nerio::app {

// `quitter` saves and ends the event loop; left empty, the loop just ends.
// On Windows it is called while the session's last message is handled.
void quitter_sur_fin_demandee(QObject* parent, std::function<void()> quitter = {});

}  // namespace nerio::app
