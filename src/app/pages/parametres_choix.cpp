/*
 * Builds two groups of settings rows whose controls start from the stored values and write back
 * under a config key, which also serves as their object name. In a folder row, typed text and a
 * folder picked in the chooser both end in _ecrire, which cleans the text, shows the cleaned form
 * and stores it if it differs. The two folder rows share dialogue_, so one chooser at most is open
 * for the section. The settings object is held by reference and must outlive both sections.
 */
#include "app/pages/parametres_choix.h"

#include <QDir>
#include <QHBoxLayout>

#include "app/pages/commun.h"
#include "app/pages/parametres_rangees.h"
#include "core/text.h"
#include "platform/backup_folders.h"

namespace nerio::app {

SectionFilEtDates::SectionFilEtDates(const Palette& c, Settings& settings, QWidget* parent)
    : Cadre(c.bg, std::nullopt, parent) {
  setObjectName(QStringLiteral("section_fil_dates"));
  QVBoxLayout* l = colonne(this);
  section_parametres(l, c, QStringLiteral("📰 FIL ET DATES"));
  const auto ajouter = [&](const QString& libelle, Reglage<bool> r) {
    const std::string cle(r.cle());
    // The inner lambda lives on after this constructor, so it holds its own copy of the key; a
    // reference to the local `cle` would dangle at the first click.
    QCheckBox* b = case_parametres(l, c, libelle, settings.lire(r),
                                   [&settings, cle](bool etat) { settings.modifier_config(cle, etat); });
    b->setObjectName(QString::fromStdString(cle));
  };
  ajouter(QStringLiteral("Suivre le fil (aller aux nouvelles entrées)"), reglage<bool>("suivre_le_fil"));
  ajouter(QStringLiteral("Dates en français (lundi 21 décembre 2026)"), reglage<bool>("dates_francaises"));
}

SectionSauvegarde::SectionSauvegarde(const Palette& c, Settings& settings, QWidget* parent)
    : Cadre(c.bg, std::nullopt, parent), couleurs_(c), settings_(settings) {
  setObjectName(QStringLiteral("section_sauvegarde"));
  QVBoxLayout* l = colonne(this);
  section_parametres(l, c, QStringLiteral("💾 SAUVEGARDE"));
  // The data folder is the one that holds config.json.
  const auto defauts = platform::dossiers_sauvegarde_par_defaut(settings_.fichier().parent_path());
  _rangee(l, QStringLiteral("Dossier sauvegardé"), "dossier_application", defauts.application);
  _rangee(l, QStringLiteral("Copie dans"), "dossier_sauvegarde", defauts.sauvegarde);
}

void SectionSauvegarde::_rangee(QVBoxLayout* l, const QString& libelle, const std::string& cle,
                                const std::string& defaut) {
  auto* rang = new Cadre(couleurs_.bg);
  QHBoxLayout* r = rangee(rang);
  r->addWidget(etiquette(libelle, couleurs_.white, police(10)));
  r->addStretch(1);
  r->addSpacing(ECART_LIBELLE);
  // A stored value that is not a string gives an empty entry, since get<std::string>() is reached
  // only after is_string() has said yes.
  auto* entree = new QLineEdit(QString::fromStdString(
      settings_.valeur(cle).is_string() ? settings_.valeur(cle).get<std::string>() : std::string()));
  entree->setObjectName(QString::fromStdString(cle));
  // The default is a placeholder and not the entry's text, so _ecrire never stores it.
  entree->setPlaceholderText(QString::fromStdString(defaut));
  entree->setFont(police(10));
  entree->setMinimumWidth(200);
  entree->setAccessibleName(libelle);
  QPalette pal = entree->palette();
  pal.setColor(QPalette::Base, couleurs_.dark_card);
  pal.setColor(QPalette::Text, couleurs_.white);
  pal.setColor(QPalette::PlaceholderText, couleurs_.gray);
  entree->setPalette(pal);
  // Qt emits this on Enter and again when the focus leaves, so one edit can arrive twice; the
  // comparison in _ecrire stops the second write.
  connect(entree, &QLineEdit::editingFinished, this, [this, entree, cle] { _ecrire(entree, cle); });
  r->addWidget(entree);
  r->addSpacing(6);
  auto* bouton =
      bouton_releve(QStringLiteral("📁 Choisir"), couleurs_.blue, Palette::pure_white, police(9, true));
  bouton->setObjectName(QString::fromStdString(cle + "_choisir"));
  connect(bouton, &QPushButton::clicked, this, [this, entree, cle] { _choisir(entree, cle); });
  r->addWidget(bouton);
  placer(l, rang, QMargins(40, 2, 40, 2));
}

void SectionSauvegarde::_choisir(QLineEdit* entree, const std::string& cle) {
  // A click on either row's button brings the open chooser forward, even if it belongs to the
  // other row. The dialog deletes itself on closing, and the QPointer then turns null.
  if (dialogue_ && dialogue_->isVisible()) {
    dialogue_->raise();
    return;
  }
  auto* d = new QFileDialog(this, QStringLiteral("Choisir un dossier"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setFileMode(QFileDialog::Directory);
  d->setOption(QFileDialog::ShowDirsOnly);
  // The chooser starts from the folder in effect: the entry's text, or the default when it is
  // empty. If that folder does not exist, the dialog keeps its own starting place.
  const QString actuel = entree->text().isEmpty() ? entree->placeholderText() : entree->text();
  if (QDir(actuel).exists()) d->setDirectory(actuel);
  connect(d, &QFileDialog::fileSelected, this, [this, entree, cle](const QString& dossier) {
    if (dossier.isEmpty()) return;
    entree->setText(QDir::fromNativeSeparators(dossier));
    // setText does not emit editingFinished, so the chosen folder has to be stored by hand.
    _ecrire(entree, cle);
  });
  dialogue_ = d;
  d->open();
}

void SectionSauvegarde::_ecrire(QLineEdit* entree, const std::string& cle) {
  const std::string texte = text::sans_blancs(entree->text().toStdString());
  entree->setText(QString::fromStdString(texte));
  // The whole Valeur is compared, so a stored value of another type counts as different and is
  // replaced by the text.
  if (settings_.valeur(cle) == Valeur(texte)) return;  // editing ended without a change
  settings_.modifier_config(cle, texte);
}

}  // namespace nerio::app
