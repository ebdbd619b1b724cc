#pragma once
// The end the system asks for (platform/end_request.h) ends the event loop,
// as closing the window does, so the program leaves with 0.
class QObject;

namespace nerio::app {

void quitter_sur_fin_demandee(QObject* parent);

}  // namespace nerio::app
