#include "app/pages/recherche_page.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "app/window/lanceur.h"
#include "app/pages/commun.h"
#include "app/window/ui_post.h"
#include "core/text.h"

namespace nerio::app {

PageRecherche::PageRecherche(const Palette& c, Chercher chercher, QWidget* parent)
    : Cadre(c.bg, std::nullopt, parent), chercher_(std::move(chercher)) {
  setObjectName(QStringLiteral("page_recherche"));
  QVBoxLayout* l = colonne(this);
  titre_page(l, QStringLiteral("⌨ MES RECHERCHES DE CODE"), c);

  auto* carte = new Cadre(c.dark_card);
  carte->setObjectName(QStringLiteral("rech_carte"));
  QVBoxLayout* cl = colonne(carte, QMargins(15, 15, 15, 15));
  placer(cl, etiquette(QStringLiteral("Rechercher du code sur GitHub:"), c.white, police(11)), QMargins(),
         Qt::AlignLeft);

  rech_entry = new QLineEdit;
  rech_entry->setObjectName(QStringLiteral("rech_entry"));
  rech_entry->setFont(police(11));
  QPalette pal = rech_entry->palette();
  pal.setColor(QPalette::Base, c.bg);
  pal.setColor(QPalette::Text, c.white);  // the insertion cursor is drawn in the text colour
  rech_entry->setPalette(pal);
  placer(cl, rech_entry, QMargins(0, 5, 0, 5));

  rech_button =
      bouton_releve(QStringLiteral("Rechercher mon code"), c.blue, Palette::pure_white, police(10, true));
  rech_button->setObjectName(QStringLiteral("rech_button"));
  connect(rech_button, &QPushButton::clicked, this, &PageRecherche::lancer_recherche);
  placer(cl, rech_button, QMargins(0, 5, 0, 5), Qt::AlignHCenter);

  rech_result = etiquette(QString(), c.gray, police(9));
  rech_result->setObjectName(QStringLiteral("rech_result"));
  rech_result->setWordWrap(true);
  rech_result->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  rech_result->setMaximumWidth(LARGEUR_RAPPORT);
  // The label fills the card up to its wrap width: aligned in its row it
  // would take the toolkit's guess of a wrapped label's width instead, and
  // keep the width of whatever text it showed first.
  auto* rang_resultat = new QHBoxLayout;
  rang_resultat->setContentsMargins(0, 5, 0, 5);
  rang_resultat->setSpacing(0);
  rang_resultat->addWidget(rech_result, 1);
  rang_resultat->addStretch(0);
  cl->addLayout(rang_resultat);

  // A report taller than the page scrolls under the title.
  defilement = defilement_vertical(c.bg, true, Qt::ScrollBarAsNeeded);
  defilement->setObjectName(QStringLiteral("rech_defilement"));
  auto* contenu = new Cadre(c.bg);
  QVBoxLayout* contenu_l = colonne(contenu);
  placer(contenu_l, carte, QMargins(20, 0, 20, 20));
  contenu_l->addStretch(1);
  defilement->setWidget(contenu);
  l->addWidget(defilement, 1);
}

void PageRecherche::lancer_recherche() {
  const std::string terme = text::sans_blancs(rech_entry->text().toStdString());
  if (terme.empty()) return;
  rech_result->setText(QStringLiteral("🔍 Recherche en cours..."));
  QPointer<PageRecherche> page(this);
  lanceur_de_fond().lancer("Recherche de code", [page, terme, chercher = chercher_] {
    const std::string rapport = text::couper(chercher(terme), COUPE_RAPPORT);
    post_to_ui(page, [page, rapport] { page->rech_result->setText(QString::fromStdString(rapport)); });
  });
}

}  // namespace nerio::app
