#include "app/pages/inscription_restaurant.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <exception>
#include <optional>

#include "app/model/activite.h"
#include "app/pages/menu_photo.h"
#include "core/console.h"
#include "core/path_text.h"

namespace nerio::app {

namespace fs = std::filesystem;

namespace {

constexpr int LARGEUR_TEXTE_PHOTO = 400;

QLabel* etiquette_formulaire(const QString& texte) {
  auto* l = new QLabel(texte);
  l->setTextFormat(Qt::PlainText);
  colorer(l, Palette::ink);
  return l;
}

}  // namespace

FenetreInscription::FenetreInscription(const Palette& c, RestaurantStore& store, fs::path dossier_menus,
                                       QWidget* principale)
    : QWidget(principale, Qt::Dialog), couleurs_(c), store_(store), dossier_menus_(std::move(dossier_menus)) {
  // A dialog-type window owned by the main window: transient for it, so the
  // window manager keeps it above it, yet not modal, so it blocks nothing.
  setObjectName(QStringLiteral("inscription_restaurant"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Inscrire un restaurant"));
  resize(520, 430);
  if (principale != nullptr) {  // opens over the main window, centred
    move(principale->frameGeometry().center() - QPoint(520 / 2, 430 / 2));
  }
  QPalette pal = palette();
  pal.setColor(QPalette::Window, c.bg);
  setPalette(pal);
  setAutoFillBackground(true);

  QVBoxLayout* l = colonne(this);
  placer(l, etiquette(QStringLiteral("INSCRIRE MON RESTAURANT"), c.white, police(16, true)),
         QMargins(0, 24, 0, 6), Qt::AlignHCenter);
  placer(l,
         etiquette(QStringLiteral("Neria créera une carte propre à partir de ces informations."), c.gray,
                   police(9)),
         QMargins(0, 0, 0, 18), Qt::AlignHCenter);

  const QColor blanc = Palette::pure_white;
  auto* formulaire = new Cadre(blanc, Palette::mist);
  formulaire->setObjectName(QStringLiteral("inscription_formulaire"));
  QVBoxLayout* f = colonne(formulaire, QMargins(21, 19, 21, 19));  // 20 and 18 inside the 1 px border

  placer(f, etiquette_formulaire(QStringLiteral("Nom du restaurant")), QMargins(), Qt::AlignLeft);
  nom_entry_ = new QLineEdit;
  nom_entry_->setObjectName(QStringLiteral("inscription_nom"));
  QPalette pe = nom_entry_->palette();
  pe.setColor(QPalette::Base, Palette::form_entry_bg);
  pe.setColor(QPalette::Text, Palette::ink);
  nom_entry_->setPalette(pe);
  nom_entry_->setTextMargins(0, 7, 0, 7);
  placer(f, nom_entry_, QMargins(0, 4, 0, 14));

  placer(f, etiquette_formulaire(QStringLiteral("Catégorie")), QMargins(), Qt::AlignLeft);
  categorie_combo_ = new QComboBox;
  categorie_combo_->setObjectName(QStringLiteral("inscription_categorie"));
  for (const Categorie& cat : RestaurantStore::get_categories()) {
    categorie_combo_->addItem(QString::fromStdString(cat.filtre));
  }
  categorie_combo_->setCurrentIndex(0);
  categorie_combo_->setMinimumHeight(categorie_combo_->sizeHint().height() + 10);
  placer(f, categorie_combo_, QMargins(0, 4, 0, 14));

  // The photo's label is rebuilt on each choice: a file name without spaces
  // must wrap too, which a plain label does not do.
  auto* photo = new QWidget;
  zone_photo_ = colonne(photo);
  _montrer_photo(QString::fromUtf8(TEXTE_SANS_PHOTO));
  placer(f, photo, QMargins(0, 0, 0, 6));

  choisir_button_ = new BoutonPlat(QStringLiteral("Choisir une photo de menu"),
                                   {Palette::light_button, c.blue, Palette::light_button_pressed, c.blue,
                                    font(), QMargins(0, 6, 0, 6), std::nullopt, Qt::AlignCenter});
  choisir_button_->setObjectName(QStringLiteral("inscription_choisir"));
  choisir_button_->setCursor(Qt::PointingHandCursor);
  connect(choisir_button_, &QAbstractButton::clicked, this, &FenetreInscription::choisir_menu);
  placer(f, choisir_button_, QMargins(0, 5, 0, 5));

  creer_button_ = new BoutonPlat(QStringLiteral("Créer la carte du restaurant"),
                                 {c.blue, blanc, c.blue.darker(120), blanc, police(9, true),
                                  QMargins(0, 7, 0, 7), std::nullopt, Qt::AlignCenter});
  creer_button_->setObjectName(QStringLiteral("inscription_creer"));
  creer_button_->setCursor(Qt::PointingHandCursor);
  connect(creer_button_, &QAbstractButton::clicked, this, &FenetreInscription::enregistrer);
  placer(f, creer_button_, QMargins(0, 12, 0, 0));
  // Why the last attempt went nowhere (a photo that could not be copied).
  statut_ = new QLabel;
  statut_->setObjectName(QStringLiteral("inscription_statut"));
  statut_->setTextFormat(Qt::PlainText);
  statut_->setWordWrap(true);
  colorer(statut_, Palette::ink);
  statut_->hide();
  placer(f, statut_, QMargins(0, 8, 0, 0));
  f->addStretch(1);

  auto* bas = new QHBoxLayout;
  bas->setContentsMargins(28, 8, 28, 8);
  bas->addWidget(formulaire);
  l->addLayout(bas, 1);
}

QString FenetreInscription::texte_photo() const {
  auto* bloc =
      zone_photo_->count() > 0 ? qobject_cast<TexteBloc*>(zone_photo_->itemAt(0)->widget()) : nullptr;
  return bloc != nullptr ? bloc->texte() : QString();
}

void FenetreInscription::_dire_statut(const QString& texte) {
  statut_->setText(texte);
  statut_->setVisible(!texte.isEmpty());
}

void FenetreInscription::_montrer_photo(const QString& texte) {
  while (QLayoutItem* e = zone_photo_->takeAt(0)) {
    delete e->widget();
    delete e;
  }
  auto* bloc = new TexteBloc(texte, couleurs_.gray, font(), LARGEUR_TEXTE_PHOTO);
  bloc->setObjectName(QStringLiteral("inscription_photo"));
  zone_photo_->addWidget(bloc, 0, Qt::AlignLeft);
}

void FenetreInscription::choisir_menu() {
  if (dialogue_ && dialogue_->isVisible()) {
    dialogue_->raise();
    dialogue_->activateWindow();
    return;
  }
  auto* d = new QFileDialog(this, QStringLiteral("Choisir la photo du menu"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setAcceptMode(QFileDialog::AcceptOpen);
  d->setFileMode(QFileDialog::ExistingFile);
  d->setNameFilter(QStringLiteral("Images (*.png *.jpg *.jpeg *.webp)"));
  d->setDirectory(chemin_photo_.empty() ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                                        : QString::fromStdString(utf8(chemin_photo_.parent_path())));
  connect(d, &QFileDialog::fileSelected, this, &FenetreInscription::_photo_choisie);
  dialogue_ = d;
  d->open();
}

void FenetreInscription::_photo_choisie(const QString& chemin) {
  if (chemin.isEmpty()) return;
  chemin_photo_ = chemin_utf8(chemin.toStdString());
  _montrer_photo(QFileInfo(chemin).fileName());
}

void FenetreInscription::enregistrer() {
  const std::string nom = nom_entry_->text().toStdString();
  const std::string categorie = categorie_combo_->currentText().toStdString();

  // The photo is copied under a temporary name first; its final name is
  // chosen under the store's lock, against the store on disk and the files in
  // the folder, and taken only if the store accepts the registration.
  std::optional<CopieMenu> copie;
  const std::string base = base_menu(nom);
  const std::string ext = extension_menu(chemin_photo_);
  if (!chemin_photo_.empty()) {
    try {
      fs::create_directories(dossier_menus_);
      copie.emplace(chemin_photo_, dossier_menus_ / chemin_utf8(base + ext));
    } catch (const std::exception& e) {
      // Nothing is registered; the window stays, saying why.
      _dire_statut(QStringLiteral("⚠️ Photo du menu non copiée : ") + QString::fromStdString(e.what()));
      console_ligne(std::string("Photo du menu non copiée: ") + e.what());
      return;
    }
  }
  const auto placer_photo = [&](const std::vector<std::string>& utilises) -> std::string {
    if (!copie) return {};
    copie->garder(chemin_menu_libre(dossier_menus_, base, ext, utilises));
    return utf8(copie->final());
  };

  ResultatOperation resultat;
  try {
    resultat = store_.inscrire_restaurant(nom, categorie, placer_photo);
  } catch (const fs::filesystem_error& e) {
    _dire_statut(QStringLiteral("⚠️ Photo du menu non copiée : ") + QString::fromStdString(e.what()));
    console_ligne(std::string("Photo du menu non copiée: ") + e.what());
    return;
  } catch (const std::exception& e) {
    // The record stays in memory for this run, with its photo in place.
    console_ligne(std::string("Inscription du restaurant non enregistrée: ") + e.what());
    return;
  }
  emit activite(resultat.succes ? QStringLiteral("🍽️") : QStringLiteral("⚠️"),
                QStringLiteral("Restaurant"), QString::fromStdString(resultat.message), Statut::terminee);
  if (resultat.succes) {
    emit inscrit();
    close();
  }
}

}  // namespace nerio::app
