#include "app/window/fin_demandee.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <utility>

#include "core/console.h"
#include "platform/end_request.h"

namespace nerio::app {

namespace {

// Windows ends the process right after WM_ENDSESSION has been answered: the
// saving cannot wait for the event loop.
class FiltreFinDeSession final : public QObject, public QAbstractNativeEventFilter {
 public:
  FiltreFinDeSession(QObject* parent, std::function<void()> quitter)
      : QObject(parent), quitter_(std::move(quitter)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~FiltreFinDeSession() override {
    if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
  }
  FiltreFinDeSession(const FiltreFinDeSession&) = delete;
  FiltreFinDeSession& operator=(const FiltreFinDeSession&) = delete;

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type == "windows_generic_MSG" && !fait_ && platform::message_fin_de_session(message)) {
      fait_ = true;
      console_ligne("NERIA se ferme: la session se termine.");
      quitter_();
    }
    return false;  // the toolkit answers the message as usual
  }

 private:
  std::function<void()> quitter_;
  bool fait_ = false;
};

}  // namespace

void quitter_sur_fin_demandee(QObject* parent, std::function<void()> quitter) {
  if (!quitter) quitter = [] { QCoreApplication::quit(); };
  if (QCoreApplication::instance() != nullptr) new FiltreFinDeSession(parent, quitter);
  const int fd = platform::descripteur_fin_demandee();
  if (fd < 0) return;
  auto* veille = new QSocketNotifier(fd, QSocketNotifier::Read, parent);
  QObject::connect(veille, &QSocketNotifier::activated, parent, [veille, quitter] {
    veille->setEnabled(false);
    console_ligne("NERIA se ferme: le système le demande.");
    quitter();
  });
}

}  // namespace nerio::app
