#include "app/pages/commun.h"

#include <QPointer>

#include "app/systeme/lanceur.h"
#include "app/systeme/ui_post.h"
#include "app/drawing/widgets.h"
#include "core/console.h"

namespace nerio::app {

void titre_page(QVBoxLayout* page, const QString& texte, const Palette& c) {
  placer(page, etiquette(texte, c.gold, police(18, true)), QMargins(0, 20, 0, 20), Qt::AlignHCenter);
}

QPushButton* bouton_releve(const QString& texte, QColor fond, QColor couleur_texte, const QFont& f) {
  auto* b = new QPushButton(texte);
  b->setFont(f);
  b->setCursor(Qt::PointingHandCursor);
  // An ordinary raised border: lighter top-left, darker bottom-right; sunken while pressed.
  b->setStyleSheet(
      QStringLiteral("QPushButton { background: %1; color: %2; border: 2px outset %3; padding: 4px 10px; }"
                     "QPushButton:pressed { border-style: inset; background: %4; }")
          .arg(fond.name(), couleur_texte.name(), fond.lighter(130).name(), fond.darker(115).name()));
  return b;
}

QLabel* statut_ouverture(const Palette& c) {
  auto* l = etiquette(QString(), c.red, police(10));
  l->setObjectName(QStringLiteral("statut_ouverture"));
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  return l;
}

void ouvrir_en_fond(QLabel* statut, std::function<platform::Ouverture()> ouvrir, const QString& echec,
                    const std::string& quoi) {
  if (!ouvrir) return;
  QPointer<QLabel> cible(statut);
  lanceur_de_fond().lancer(quoi, [cible, ouvrir = std::move(ouvrir), echec, quoi] {
    const platform::Ouverture r = ouvrir();
    if (!r) console_ligne("❌ " + quoi + ": " + r.raison);
    post_to_ui(cible, [cible, ok = r.ok, echec] { cible->setText(ok ? QString() : echec); });
  });
}

}  // namespace nerio::app
