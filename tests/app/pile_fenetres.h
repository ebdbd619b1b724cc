#pragma once
// What the window manager says of its windows, read from the root window's
// properties with xprop: the stacking order and the active window.
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace nerio::test {

// The value of a root window property as xprop prints it after '#'.
inline QString propriete_racine(const char* nom) {
  QProcess p;
  p.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QString::fromLatin1(nom)});
  p.waitForFinished(5000);
  return QString::fromLatin1(p.readAllStandardOutput()).section(QLatin1Char('#'), 1).trimmed();
}

// The manager's stacking order, bottom first; it lists the client windows,
// the ones Qt made.
inline QList<WId> empilement() {
  QList<WId> ids;
  for (const QString& m :
       propriete_racine("_NET_CLIENT_LIST_STACKING").split(QLatin1Char(','), Qt::SkipEmptyParts))
    ids << m.trimmed().toULongLong(nullptr, 16);
  return ids;
}

inline WId dessus() {
  const QList<WId> ids = empilement();
  return ids.isEmpty() ? 0 : ids.last();
}

inline WId active() {
  return propriete_racine("_NET_ACTIVE_WINDOW").section(QLatin1Char(','), 0, 0).toULongLong(nullptr, 16);
}

}  // namespace nerio::test
