// The way to the AI service section, for whatever invites the user to set one up.
#include "app/window/nerio_pro.h"

namespace nerio {

void NerioPro::ouvrir_service_ia() {
  construire_page(QStringLiteral("parametres"));
  changer_page(QStringLiteral("parametres"));
  if (page_param_ != nullptr) page_param_->montrer_section_ia();
}

}  // namespace nerio
