#include "app/window/reglages_qt.h"

namespace nerio::app {

SignalReglages::SignalReglages(Settings& settings, QObject* parent)
    : QObject(parent), settings_(settings), numero_(settings.ajouter_ecouteur([this](const std::string& cle) {
        emit change(QString::fromStdString(cle));
      })) {}

SignalReglages::~SignalReglages() {
  settings_.retirer_ecouteur(numero_);
}

}  // namespace nerio::app
