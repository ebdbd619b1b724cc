#include "app/window/langue_qt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/drawing/widgets.h"

namespace nerio::app {

QStringList dossiers_traductions_qt() {
  return {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
          QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

bool preparer_langue_qt(QApplication& app) {
  QApplication::setFont(police(9));
  // Kept for the life of the process, as the application keeps a pointer to it.
  auto* traduction = new QTranslator(&app);
  for (const QString& dossier : dossiers_traductions_qt()) {
    if (traduction->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"),
                         QStringLiteral("_"), dossier)) {
      QCoreApplication::installTranslator(traduction);
      return true;
    }
  }
  delete traduction;
  return false;
}

}  // namespace nerio::app
