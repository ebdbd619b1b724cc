#include "app/pages/service_ia_section.h"

#include <QGridLayout>
#include <QPointer>
#include <exception>
#include <iterator>

#include "app/drawing/widgets.h"
#include "app/model/qtexte.h"
#include "app/pages/commun.h"
#include "app/pages/parametres_rangees.h"
#include "app/systeme/lanceur.h"
#include "app/systeme/ui_post.h"
#include "core/text.h"
#include "engine/service_ia.h"

namespace nerio::app {

namespace {

QString origine(Provenance p) {
  switch (p) {
    case Provenance::Environnement:
      return QStringLiteral("variable d'environnement");
    case Provenance::FichierEnv:
      return QStringLiteral("fichier .env");
    default:
      return QString();
  }
}

}  // namespace

SectionServiceIa::SectionServiceIa(const Palette& c, Settings& settings, ServiceIa* service, QWidget* parent)
    : QWidget(parent), couleurs_(c), settings_(settings), service_(service) {
  setObjectName(QStringLiteral("section_ia"));
  auto* grille = new QGridLayout(this);
  grille->setContentsMargins(40, 2, 40, 2);
  grille->setHorizontalSpacing(16);
  grille->setVerticalSpacing(6);
  int rang = 0;
  const auto ligne = [&](const QString& legende, QWidget* champ) {
    grille->addWidget(etiquette(legende, c.white, police(10)), rang, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grille->addWidget(champ, rang++, 1);
  };

  const std::string adresse =
      service_ ? service_->adresse() : settings_.lire(reglage<std::string_view>("ia_adresse"));
  preset_ = new QComboBox;
  preset_->setObjectName(QStringLiteral("ia_preset"));
  for (const auto& p : PRESETS_IA) preset_->addItem(q(p.libelle));
  preset_->setCurrentIndex(static_cast<int>(preset_pour_adresse(adresse)));
  peindre_champ(preset_, c);
  connect(preset_, &QComboBox::activated, this, &SectionServiceIa::_choisir_preset);
  ligne(QStringLiteral("Serveur"), preset_);

  adresse_ = new QLineEdit(QString::fromStdString(adresse));
  adresse_->setObjectName(QStringLiteral("ia_adresse"));
  adresse_->setPlaceholderText(QStringLiteral("http://127.0.0.1:11434/v1"));
  peindre_champ(adresse_, c);
  connect(adresse_, &QLineEdit::editingFinished, this, &SectionServiceIa::_adresse_finie);
  ligne(QStringLiteral("Adresse"), adresse_);

  modele_ = new QComboBox;
  modele_->setObjectName(QStringLiteral("ia_modele"));
  modele_->setEditable(true);
  modele_->setInsertPolicy(QComboBox::NoInsert);
  modele_->setEditText(
      q(service_ ? service_->modele() : settings_.lire(reglage<std::string_view>("ia_modele"))));
  peindre_champ(modele_, c);
  connect(modele_->lineEdit(), &QLineEdit::editingFinished, this, &SectionServiceIa::_modele_fini);
  connect(modele_, &QComboBox::activated, this, &SectionServiceIa::_modele_fini);
  ligne(QStringLiteral("Modèle"), modele_);

  cle_ = champ_cle(c, QStringLiteral("ia_cle"));
  connect(cle_, &QLineEdit::textEdited, this, [this] {
    cle_modifiee_ = true;
    ++generation_cle_;
  });
  connect(cle_, &QLineEdit::editingFinished, this, &SectionServiceIa::_cle_finie);
  ligne(QStringLiteral("Clé"), cle_);

  etat_cle_ = etiquette(QString(), c.gray, police(9));
  etat_cle_->setObjectName(QStringLiteral("ia_etat_cle"));
  grille->addWidget(etat_cle_, rang++, 1);

  provenance_ = etiquette(_provenances(), c.gray, police(9));
  provenance_->setObjectName(QStringLiteral("ia_provenance"));
  provenance_->setWordWrap(true);
  grille->addWidget(provenance_, rang++, 0, 1, 2);

  tester_ =
      bouton_releve(QStringLiteral("Tester la connexion"), c.blue, Palette::pure_white, police(9, true));
  tester_->setObjectName(QStringLiteral("ia_tester"));
  connect(tester_, &QPushButton::clicked, this, &SectionServiceIa::tester_connexion);
  grille->addWidget(tester_, rang++, 0, 1, 2, Qt::AlignLeft);

  verdict_ = etiquette(QString(), c.gray, police(10));
  verdict_->setObjectName(QStringLiteral("ia_verdict"));
  verdict_->setWordWrap(true);
  verdict_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  grille->addWidget(verdict_, rang++, 0, 1, 2);

  if (service_ == nullptr) {
    cle_->setEnabled(false);
    tester_->setEnabled(false);
    return;
  }
  if (service_->provenance_adresse() == Provenance::Environnement ||
      service_->provenance_adresse() == Provenance::FichierEnv) {
    preset_->setEnabled(false);
    adresse_->setEnabled(false);
  }
  if (service_->provenance_cle() != Provenance::Fenetre) {
    cle_->setEnabled(false);
    cle_->setPlaceholderText(QStringLiteral("fournie par MIMO_API_KEY (") +
                             origine(service_->provenance_cle()) + QStringLiteral(")"));
  }
  _charger_cle();
}

void SectionServiceIa::_charger_cle() {
  // The key stored for this address comes from the keyring, which may take
  // its time; the models are asked for once it is known.
  const std::string adresse = service_->adresse();
  const bool de_la_fenetre = service_->provenance_cle() == Provenance::Fenetre;
  QPointer<SectionServiceIa> moi(this);
  const unsigned generation = ++generation_cle_;
  lanceur_de_fond().lancer("Clé IA", [moi, service = service_, adresse, de_la_fenetre, generation] {
    const std::string cle = de_la_fenetre ? service->cles_fenetre().lire(adresse) : std::string();
    post_to_ui(moi, [moi, adresse, cle, generation] {
      // Typed or saved meanwhile, or another address chosen: that one wins.
      if (moi->generation_cle_ != generation || moi->service_->adresse() != adresse) return;
      moi->cle_->setText(QString::fromStdString(cle));
      if (!cle.empty()) moi->etat_cle_->setText(QStringLiteral("Clé enregistrée pour cette adresse."));
      moi->rafraichir_modeles();
    });
  });
}

QString SectionServiceIa::_provenances() const {
  QString t = QStringLiteral(
      "Ordre de priorité : les variables d'environnement (MIMO_API_BASE, MIMO_API_KEY), puis le fichier "
      ".env, puis ces champs. Un changement compte dès le message suivant.");
  if (service_ == nullptr) return t;
  if (auto o = origine(service_->provenance_adresse()); !o.isEmpty())
    t += QStringLiteral("\nAdresse imposée par MIMO_API_BASE (") + o + QStringLiteral(").");
  if (auto o = origine(service_->provenance_cle()); !o.isEmpty())
    t += QStringLiteral("\nClé imposée par MIMO_API_KEY (") + o + QStringLiteral(").");
  return t;
}

void SectionServiceIa::_choisir_preset(int i) {
  if (i < 0 || i >= static_cast<int>(std::size(PRESETS_IA))) return;
  const std::string_view a = PRESETS_IA[static_cast<std::size_t>(i)].adresse;
  if (a.empty()) {  // "Autre": the user types it
    adresse_->setFocus();
    adresse_->selectAll();
    return;
  }
  adresse_->setText(q(a));
  _adresse_finie();
}

void SectionServiceIa::_adresse_finie() {
  std::string a = text::sans_blancs(adresse_->text().toStdString());
  while (!a.empty() && a.back() == '/') a.pop_back();
  if (a.empty()) a = std::string(API_BASE_PAR_DEFAUT);
  adresse_->setText(QString::fromStdString(a));
  preset_->setCurrentIndex(static_cast<int>(preset_pour_adresse(a)));
  if (settings_.lire(reglage<std::string_view>("ia_adresse")) == a) return;
  settings_.modifier_config("ia_adresse", a);
  if (service_ == nullptr) return;
  // A key belongs to the address it was saved for: the field forgets it at
  // once, before anything is asked of the new address.
  if (service_->provenance_cle() == Provenance::Fenetre) {
    cle_->clear();
    cle_modifiee_ = false;
    etat_cle_->clear();
  }
  _charger_cle();
}

void SectionServiceIa::_modele_fini() {
  const std::string m = text::sans_blancs(modele_->currentText().toStdString());
  if (m.empty() || settings_.lire(reglage<std::string_view>("ia_modele")) == m) return;
  settings_.modifier_config("ia_modele", m);
}

void SectionServiceIa::_cle_finie() {
  if (!cle_modifiee_ || service_ == nullptr) return;
  cle_modifiee_ = false;
  const std::string cle = text::sans_blancs(cle_->text().toStdString());
  const std::string adresse = service_->adresse();  // the key is this address's alone
  etat_cle_->setText(QStringLiteral("Enregistrement…"));
  QPointer<SectionServiceIa> moi(this);
  lanceur_de_fond().lancer("Clé IA", [moi, service = service_, cle, adresse] {
    QString etat;
    try {
      const auto protection = service->cles_fenetre().enregistrer(adresse, cle);
      etat = etat_cle_enregistree(cle, protection);
    } catch (const std::exception& e) {
      etat = QStringLiteral("Clé non enregistrée : ") + QString::fromUtf8(e.what());
    }
    post_to_ui(moi, [moi, etat] {
      moi->etat_cle_->setText(etat);
      moi->rafraichir_modeles();
    });
  });
}

void SectionServiceIa::rafraichir_modeles() {
  if (service_ == nullptr) return;
  QPointer<SectionServiceIa> moi(this);
  const ParametresIa p = service_->parametres_avec(text::sans_blancs(cle_->text().toStdString()));
  lanceur_de_fond().lancer("Modèles IA", [moi, p] {
    const auto ids = lister_modeles(p);
    post_to_ui(moi, [moi, ids] { moi->_montrer_modeles(ids); });
  });
}

void SectionServiceIa::_montrer_modeles(const std::vector<std::string>& ids) {
  const QString garde = modele_->currentText();
  modele_->clear();
  for (const auto& id : ids) modele_->addItem(QString::fromStdString(id));
  modele_->setEditText(garde);
  emit modeles_recus(static_cast<int>(ids.size()));
}

void SectionServiceIa::tester_connexion() {
  if (service_ == nullptr || !tester_->isEnabled()) return;
  tester_->setEnabled(false);
  QPalette pal = verdict_->palette();
  pal.setColor(QPalette::WindowText, couleurs_.gray);
  verdict_->setPalette(pal);
  verdict_->setText(QStringLiteral("⏳ Test en cours…"));
  QPointer<SectionServiceIa> moi(this);
  ParametresIa p = service_->parametres_avec(text::sans_blancs(cle_->text().toStdString()));
  if (const auto m = text::sans_blancs(modele_->currentText().toStdString()); !m.empty()) p.modele = m;
  lanceur_de_fond().lancer("Test IA", [moi, p] {
    const VerdictConnexion v = nerio::tester_connexion(p);
    post_to_ui(moi, [moi, v] { moi->_montrer_verdict(v); });
  });
}

void SectionServiceIa::_montrer_verdict(const VerdictConnexion& v) {
  using Genre = VerdictConnexion::Genre;
  const QColor couleur = v.genre == Genre::Connecte                                     ? couleurs_.green
                         : v.genre == Genre::Injoignable                                ? couleurs_.red
                         : v.genre == Genre::CleRefusee || v.genre == Genre::CleEnClair ? couleurs_.red
                                                                                        : couleurs_.yellow;
  QPalette pal = verdict_->palette();
  pal.setColor(QPalette::WindowText, couleur);
  verdict_->setPalette(pal);
  verdict_->setText(QString::fromStdString(v.texte));
  tester_->setEnabled(true);
  emit verdict_montre(verdict_->text());
  if (v.genre == Genre::Connecte) emit connexion_reussie();
}

}  // namespace nerio::app
