#pragma once
// What Qt itself shows in French and in the program's fonts: its own dialogs
// (the file dialog, standard buttons) translated, and an application font
// that is sans-serif wherever "Segoe UI" is missing.
#include <QApplication>
#include <QStringList>

namespace nerio::app {

// The folders searched for Qt's French translations, in order: "translations"
// beside the program (how the Windows build ships them), then Qt's own.
QStringList dossiers_traductions_qt();

// Installs the first French translation of Qt found and sets the application
// font. True when a translation was installed.
bool preparer_langue_qt(QApplication& app);

}  // namespace nerio::app
