#include "app/window/fin_demandee.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include "platform/end_request.h"

namespace nerio::app {

void quitter_sur_fin_demandee(QObject* parent) {
  const int fd = platform::descripteur_fin_demandee();
  if (fd < 0) return;
  auto* veille = new QSocketNotifier(fd, QSocketNotifier::Read, parent);
  QObject::connect(veille, &QSocketNotifier::activated, parent, [veille] {
    veille->setEnabled(false);
    QCoreApplication::quit();
  });
}

}  // namespace nerio::app
