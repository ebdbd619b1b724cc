#include "app/pages/recherche_page.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "app/pages/commun.h"
#include "app/systeme/lanceur.h"
#include "app/systeme/ui_post.h"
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

  rech_entry_ = new QLineEdit;
  rech_entry_->setObjectName(QStringLiteral("rech_entry"));
  rech_entry_->setFont(police(11));
  QPalette pal = rech_entry_->palette();
  pal.setColor(QPalette::Base, c.bg);
  pal.setColor(QPalette::Text, c.white);  // the insertion cursor is drawn in the text colour
  rech_entry_->setPalette(pal);
  placer(cl, rech_entry_, QMargins(0, 5, 0, 5));

  rech_button_ =
      bouton_releve(QStringLiteral("Rechercher mon code"), c.blue, Palette::pure_white, police(10, true));
  rech_button_->setObjectName(QStringLiteral("rech_button"));
  connect(rech_button_, &QPushButton::clicked, this, &PageRecherche::lancer_recherche);
  placer(cl, rech_button_, QMargins(0, 5, 0, 5), Qt::AlignHCenter);

  rech_result_ = etiquette(QString(), c.gray, police(9));
  rech_result_->setObjectName(QStringLiteral("rech_result"));
  rech_result_->setWordWrap(true);
  rech_result_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  rech_result_->setMaximumWidth(LARGEUR_RAPPORT);
  // The label fills the card up to its wrap width: aligned in its row it
  // would take the toolkit's guess of a wrapped label's width instead, and
  // keep the width of whatever text it showed first.
  auto* rang_resultat = new QHBoxLayout;
  rang_resultat->setContentsMargins(0, 5, 0, 5);
  rang_resultat->setSpacing(0);
  rang_resultat->addWidget(rech_result_, 1);
  rang_resultat->addStretch(0);
  cl->addLayout(rang_resultat);

  // A report taller than the page scrolls under the title.
  defilement_ = defilement_vertical(c.bg, true, Qt::ScrollBarAsNeeded);
  defilement_->setObjectName(QStringLiteral("rech_defilement"));
  auto* contenu = new Cadre(c.bg);
  QVBoxLayout* contenu_l = colonne(contenu);
  placer(contenu_l, carte, QMargins(20, 0, 20, 20));
  contenu_l->addStretch(1);
  defilement_->setWidget(contenu);
  l->addWidget(defilement_, 1);
}

void PageRecherche::set_active(bool active) {
  active_ = active;
  const QString coupee = QString::fromUtf8(TEXTE_RECHERCHE_COUPEE);
  if (!active_) {
    rech_result_->setText(coupee);
  } else if (rech_result_->text() == coupee) {
    rech_result_->clear();
  }
}

void PageRecherche::lancer_recherche() {
  const std::string terme = text::sans_blancs(rech_entry_->text().toStdString());
  if (terme.empty()) return;
  if (!active_) {
    rech_result_->setText(QString::fromUtf8(TEXTE_RECHERCHE_COUPEE));
    return;
  }
  rech_result_->setText(QStringLiteral("🔍 Recherche en cours..."));
  QPointer<PageRecherche> page(this);
  lanceur_de_fond().lancer("Recherche de code", [page, terme, chercher = chercher_] {
    const std::string rapport = text::couper(chercher(terme), COUPE_RAPPORT);
    post_to_ui(page, [page, rapport] {
      page->rech_result_->setText(QString::fromStdString(text::pour_affichage(rapport)));
    });
  });
}

}  // namespace nerio::app
