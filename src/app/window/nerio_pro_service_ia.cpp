// The way to the AI service section, for whatever invites the user to set one up.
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
}

}  // namespace nerio
