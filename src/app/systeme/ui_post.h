#pragma once
// Handing a result from a background thread to the user-interface thread.
#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <functional>
#include <utility>

namespace nerio::app {

// Queues `fn` on the UI thread; it runs only if `fenetre` still exists then.
// The call is queued on the application object and the pointer is tested on
// the UI thread, so a window destroyed meanwhile is never touched (a closed
// window may go away while a reply is still being computed).
template <class Fenetre>
void post_to_ui(const QPointer<Fenetre>& fenetre, std::function<void()> fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  QMetaObject::invokeMethod(
      app,
      [fenetre, fn = std::move(fn)] {
        if (fenetre) fn();
      },
      Qt::QueuedConnection);
}

}  // namespace nerio::app
