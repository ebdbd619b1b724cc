// The way to the AI service section, for whatever invites the user to set one up.
#include <QCheckBox>
#include <QSignalBlocker>

#include "app/pages/service_ia_section.h"
#include "app/window/nerio_pro.h"

namespace nerio {

using namespace app;

void NerioPro::ouvrir_service_ia() {
  construire_page(QStringLiteral("parametres"));
  changer_page(QStringLiteral("parametres"));
  if (page_param_ != nullptr) page_param_->montrer_section_ia();
}

void NerioPro::_action_carte(const QString& titre) {
  const auto action = session_.action_carte(titre);
  if (action && *action == ACTION_SERVICE_IA) ouvrir_service_ia();
  if (action && *action == ACTION_ANNULER_TELECHARGEMENT && page_param_ != nullptr)
    page_param_->section_voix()->annuler_telechargement();
  if (action && *action == ACTION_COMPREHENSION_PRECISE) {
    settings().modifier_config("comprehension_precise", true);
    // The page shows its switches as they were built: this one follows.
    if (page_param_ != nullptr) {
      if (auto* b = page_param_->findChild<QCheckBox*>(QStringLiteral("comprehension_precise"))) {
        const QSignalBlocker calme(b);
        b->setChecked(true);
      }
    }
    session_.finir_carte_unique(titre, QStringLiteral("Compréhension précise activée."));
  }
}

void NerioPro::_proposer_comprehension_precise() {
  if (settings().lire(reglage<bool>("comprehension_precise"))) return;
  session_.proposer_comprehension_precise();
}

}  // namespace nerio
