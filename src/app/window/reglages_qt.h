#pragma once
// The settings record's change listener as a Qt signal, so that the window's
// parts follow a change where they live instead of polling the record.
#include <QObject>
#include <QString>
#include <cstddef>

#include "core/settings.h"

namespace nerio::app {

class SignalReglages : public QObject {
  Q_OBJECT
 public:
  // Changes come from the UI thread (every writer of the window's settings
  // lives there); the record must outlive this object.
  explicit SignalReglages(Settings& settings, QObject* parent = nullptr);
  ~SignalReglages() override;

 signals:
  void change(const QString& cle);

 private:
  Settings& settings_;
  std::size_t numero_;
};

}  // namespace nerio::app
