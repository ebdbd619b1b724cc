#include "app/pages/parametres_rangees.h"

#include <QHBoxLayout>
#include <utility>

#include "app/drawing/widgets.h"
#include "app/pages/parametres_page.h"

namespace nerio::app {

QLabel* section_parametres(QVBoxLayout* parent, const Palette& c, const QString& titre) {
  auto* ligne = new Cadre(c.gray);
  ligne->setFixedHeight(1);
  placer(parent, ligne, QMargins(30, 15, 30, 5));
  QLabel* t = etiquette(titre, c.gold, police(12, true));
  placer(parent, t, QMargins(40, 10, 0, 5), Qt::AlignLeft);
  return t;
}

QCheckBox* case_parametres(QVBoxLayout* parent, const Palette& c, const QString& label, bool initial,
                           std::function<void(bool)> action) {
  auto* rang = new Cadre(c.bg);
  QHBoxLayout* r = rangee(rang);
  r->addWidget(etiquette(label, c.white, police(10)));
  r->addStretch(1);
  // The widest row has no stretch left: without this its label ends on the box.
  r->addSpacing(ECART_LIBELLE);
  auto* boite = new CaseParametre(c.dark_card, c.green, c.bg);
  boite->setChecked(initial);
  boite->setAccessibleName(label);
  // clicked comes from the user only, so putting the box back does not call again.
  QObject::connect(boite, &QCheckBox::clicked, boite,
                   [action = std::move(action)](bool etat) { action(etat); });
  r->addWidget(boite);
  placer(parent, rang, QMargins(40, 2, 40, 2));
  return boite;
}

}  // namespace nerio::app
