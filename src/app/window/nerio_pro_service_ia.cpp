// The way to the AI service section, for whatever invites the user to set one up.
#include <algorithm>

#include "app/window/nerio_pro.h"

namespace nerio {

using namespace app;

namespace {

const QString TITRE_CONFIGURER = QStringLiteral("Configurer un service IA");

}  // namespace

void NerioPro::ouvrir_service_ia() {
  construire_page(QStringLiteral("parametres"));
  changer_page(QStringLiteral("parametres"));
  if (page_param_ != nullptr) page_param_->montrer_section_ia();
}

void NerioPro::_inviter_service_ia() {
  // One invitation is enough: every further question would repeat it.
  if (std::any_of(activites_.begin(), activites_.end(),
                  [](const Activite& a) { return a.genre == Genre::carte && a.titre == TITRE_CONFIGURER; }))
    return;
  Activite carte = Activite::carte(
      QStringLiteral("🧠"), TITRE_CONFIGURER,
      QStringLiteral("Aucune clé ni aucun serveur n'est réglé. Indique un serveur local (Ollama, llama.cpp, "
                     "LM Studio…) ou une clé dans Paramètres, section « 🧠 SERVICE IA »."),
      Statut::autre, {});
  carte.status = QStringLiteral("À RÉGLER");
  carte.bouton = QStringLiteral("Ouvrir les réglages IA");
  _ajouter_activite(std::move(carte));
}

void NerioPro::_action_carte(const QString& titre) {
  if (titre == TITRE_CONFIGURER) ouvrir_service_ia();
}

}  // namespace nerio
