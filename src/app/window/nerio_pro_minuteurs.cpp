// Timers, alarms and reminders as the window meets them: the engine sets
// them from messages, the window announces them when due.
#include <system_error>

#include "app/model/qtexte.h"
#include "app/window/nerio_pro.h"
#include "core/console.h"

namespace nerio {

using namespace app;

Instant NerioPro::maintenant() const {
  return services_.horloge ? services_.horloge() : std::chrono::system_clock::now();
}

void NerioPro::_preparer_minuteurs() {
  if (services_.minuteurs == nullptr) return;
  // Whatever is due before the first look came due while Neria was closed.
  try {
    for (const Minuteur& m : services_.minuteurs->prendre_echus(maintenant())) _alerter(m, true);
  } catch (const std::system_error& e) {
    console_ligne(std::string("❌ Minuteurs: ") + e.what());
  }
  minuteurs_timer_ = new QTimer(this);
  minuteurs_timer_->setInterval(1000);
  connect(minuteurs_timer_, &QTimer::timeout, this, &NerioPro::verifier_minuteurs);
  minuteurs_timer_->start();
}

void NerioPro::verifier_minuteurs() {
  if (services_.minuteurs == nullptr) return;
  try {
    for (const Minuteur& m : services_.minuteurs->prendre_echus(maintenant())) _alerter(m, false);
  } catch (const std::system_error& e) {
    // The file stays as it was; the next look tries again.
    console_ligne(std::string("❌ Minuteurs: ") + e.what());
  }
}

void NerioPro::_alerter(const Minuteur& m, bool manque) {
  const auto alerte = session_.alerte_minuteur(m, manque, maintenant());
  _faire_parler(alerte.annonce.parole);
  if ((!isVisible() || isMinimized()) && zone_ != nullptr)
    zone_->notifier(q(alerte.annonce.emoji + " " + alerte.annonce.titre), q(alerte.annonce.texte));
}

void NerioPro::repondre_alerte(std::uint64_t carte, int bouton) {
  if (!session_.alerte_en_attente(carte)) return;
  if (bouton == 0) {
    session_.arreter_alerte(carte);
    arreter_voix();
    return;
  }
  const auto encore = session_.repousser_alerte(carte, maintenant());
  if (!encore || services_.minuteurs == nullptr) return;
  try {
    services_.minuteurs->ajouter(*encore);
  } catch (const std::system_error& e) {
    console_ligne(std::string("❌ Minuteurs: ") + e.what());
    ajouter_carte(QStringLiteral("⚠️"), QStringLiteral("Report impossible"),
                  QStringLiteral("Le rappel n'a pas pu être reporté : %1").arg(q(e.what())), Statut::erreur);
  }
}

}  // namespace nerio
