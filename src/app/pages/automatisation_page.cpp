#include "app/pages/automatisation_page.h"

#include <QVBoxLayout>

#include "app/pages/commun.h"

namespace nerio::app {

PageAutomatisation::PageAutomatisation(const Palette& c, QWidget* parent)
    : Cadre(c.bg, std::nullopt, parent) {
  setObjectName(QStringLiteral("page_automatisation"));
  QVBoxLayout* l = colonne(this);
  titre_page(l, QStringLiteral("⚙️ AUTOMATISATION"), c);
  for (const QString& ligne :
       {QStringLiteral("✅ Actions uniquement sur demande"), QStringLiteral("✅ Sécurité disponible"),
        QStringLiteral("✅ Permissions activées")}) {
    placer(l, etiquette(ligne, c.green, police(11)), QMargins(40, 3, 0, 3), Qt::AlignLeft);
  }
  l->addStretch(1);
}

}  // namespace nerio::app
