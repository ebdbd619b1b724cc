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

void peindre_champ(QWidget* champ, const Palette& c) {
  QPalette p = champ->palette();
  p.setColor(QPalette::Base, c.dark_card);
  p.setColor(QPalette::Text, Palette::entry_text);
  p.setColor(QPalette::Button, c.dark_card);
  p.setColor(QPalette::ButtonText, Palette::entry_text);
  p.setColor(QPalette::PlaceholderText, c.gray);
  champ->setPalette(p);
  champ->setFont(police(10));
  champ->setMinimumWidth(330);
}

QLineEdit* champ_cle(const Palette& c, const QString& nom) {
  auto* cle = new QLineEdit;
  cle->setObjectName(nom);
  cle->setEchoMode(QLineEdit::Password);
  cle->setPlaceholderText(QStringLiteral("aucune (un serveur local n'en demande pas)"));
  peindre_champ(cle, c);
  return cle;
}

QString etat_cle_enregistree(const std::string& cle, platform::Protection protection) {
  if (cle.empty()) return QStringLiteral("Clé effacée.");
  if (protection == platform::Protection::Systeme)
    return QStringLiteral("Clé enregistrée, scellée par le trousseau du système.");
  return QStringLiteral("Clé enregistrée dans un fichier lisible par ton compte seul (aucun trousseau disponible).");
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
