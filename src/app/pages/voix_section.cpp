#include "app/pages/voix_section.h"

#include <QGridLayout>
#include <QPointer>
#include <exception>
#include <iterator>

#include "app/drawing/widgets.h"
#include "app/pages/commun.h"
#include "app/pages/parametres_rangees.h"
#include "app/systeme/lanceur.h"
#include "app/systeme/ui_post.h"
#include "core/reglages_permis.h"
#include "core/text.h"
#include "engine/service_ia.h"
#include "voice/service_transcription.h"

namespace nerio::app {

namespace {

QString qs(std::string_view t) {
  return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}


std::string propre(const QString& t) {
  return text::sans_blancs(t.toStdString());
}

}  // namespace

SectionVoix::SectionVoix(const Palette& c, Settings& settings, ServicesVoix services, QWidget* parent)
    : QWidget(parent), couleurs_(c), settings_(settings), services_(std::move(services)) {
  setObjectName(QStringLiteral("section_voix"));
  auto* grille = new QGridLayout(this);
  grille->setContentsMargins(40, 2, 40, 2);
  grille->setHorizontalSpacing(16);
  grille->setVerticalSpacing(6);
  int rang = 0;
  const auto ligne = [&](const QString& legende, QWidget* champ) {
    grille->addWidget(etiquette(legende, c.white, police(10)), rang, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grille->addWidget(champ, rang++, 1);
  };

  mode_ = new QComboBox;
  mode_->setObjectName(QStringLiteral("voix_reconnaissance"));
  for (const auto& l : LIBELLES_RECONNAISSANCE) mode_->addItem(l);
  const std::string mode = settings_.lire(reglage<std::string_view>("reconnaissance"));
  for (std::size_t i = 0; i < MODES_RECONNAISSANCE.size(); ++i)
    if (MODES_RECONNAISSANCE[i] == mode) mode_->setCurrentIndex(static_cast<int>(i));
  peindre_champ(mode_, c);
  mode_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  connect(mode_, &QComboBox::activated, this, &SectionVoix::_choisir_mode);
  ligne(QStringLiteral("Reconnaissance"), mode_);

  const std::string adresse = settings_.lire(reglage<std::string_view>("reconnaissance_adresse"));
  const std::string modele = settings_.lire(reglage<std::string_view>("reconnaissance_modele"));
  preset_ = new QComboBox;
  preset_->setObjectName(QStringLiteral("voix_preset"));
  for (const auto& p : PRESETS_TRANSCRIPTION) preset_->addItem(qs(p.libelle));
  preset_->setCurrentIndex(static_cast<int>(preset_transcription(adresse, modele)));
  peindre_champ(preset_, c);
  // The longest preset would widen the whole page past small screens.
  preset_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  connect(preset_, &QComboBox::activated, this, &SectionVoix::_choisir_preset);
  ligne(QStringLiteral("Service"), preset_);

  adresse_ = new QLineEdit(qs(adresse));
  adresse_->setObjectName(QStringLiteral("voix_adresse"));
  adresse_->setPlaceholderText(QStringLiteral("http://127.0.0.1:8080/v1"));
  peindre_champ(adresse_, c);
  connect(adresse_, &QLineEdit::editingFinished, this, &SectionVoix::_adresse_finie);
  ligne(QStringLiteral("Adresse"), adresse_);

  modele_ = new QLineEdit(qs(modele));
  modele_->setObjectName(QStringLiteral("voix_modele"));
  modele_->setPlaceholderText(qs(MODELE_TRANSCRIPTION_PAR_DEFAUT));
  peindre_champ(modele_, c);
  connect(modele_, &QLineEdit::editingFinished, this, &SectionVoix::_modele_fini);
  ligne(QStringLiteral("Modèle"), modele_);

  cle_ = champ_cle(c, QStringLiteral("voix_cle"));
  connect(cle_, &QLineEdit::textEdited, this, [this] { cle_modifiee_ = true; });
  connect(cle_, &QLineEdit::editingFinished, this, &SectionVoix::_cle_finie);
  ligne(QStringLiteral("Clé"), cle_);

  etat_cle_ = etiquette(QString(), c.gray, police(9));
  etat_cle_->setObjectName(QStringLiteral("voix_etat_cle"));
  grille->addWidget(etat_cle_, rang++, 1);

  tester_ = bouton_releve(QStringLiteral("Tester"), c.blue, Palette::pure_white, police(9, true));
  tester_->setObjectName(QStringLiteral("voix_tester"));
  connect(tester_, &QPushButton::clicked, this, &SectionVoix::tester);
  grille->addWidget(tester_, rang++, 0, 1, 2, Qt::AlignLeft);

  verdict_ = etiquette(QString(), c.gray, police(10));
  verdict_->setObjectName(QStringLiteral("voix_verdict"));
  verdict_->setWordWrap(true);
  verdict_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  grille->addWidget(verdict_, rang++, 0, 1, 2);

  if (services_.cle_reconnaissance == nullptr) {
    cle_->setEnabled(false);
    return;
  }
  // The stored key comes from the keyring, which may take its time.
  QPointer<SectionVoix> moi(this);
  lanceur_de_fond().lancer("Clé reconnaissance", [moi, cle = services_.cle_reconnaissance] {
    const std::string lue = cle->lire();
    post_to_ui(moi, [moi, lue] {
      if (moi->cle_modifiee_) return;  // typed meanwhile: that one wins
      moi->cle_->setText(QString::fromStdString(lue));
      if (!lue.empty()) moi->etat_cle_->setText(QStringLiteral("Clé enregistrée."));
    });
  });
}

void SectionVoix::_choisir_mode(int i) {
  if (i < 0 || i >= static_cast<int>(MODES_RECONNAISSANCE.size())) return;
  const std::string mode(MODES_RECONNAISSANCE[static_cast<std::size_t>(i)]);
  if (settings_.lire(reglage<std::string_view>("reconnaissance")) != mode)
    settings_.modifier_config("reconnaissance", mode);
}

void SectionVoix::_choisir_preset(int i) {
  if (i < 0 || i >= static_cast<int>(std::size(PRESETS_TRANSCRIPTION))) return;
  const auto& p = PRESETS_TRANSCRIPTION[static_cast<std::size_t>(i)];
  if (p.adresse.empty()) {  // "Autre": the user types it
    adresse_->setFocus();
    adresse_->selectAll();
    return;
  }
  adresse_->setText(qs(p.adresse));
  modele_->setText(qs(p.modele));
  _adresse_finie();
  _modele_fini();
  preset_->setCurrentIndex(i);  // two presets may share an address
}

void SectionVoix::_adresse_finie() {
  std::string a = propre(adresse_->text());
  while (!a.empty() && a.back() == '/') a.pop_back();
  adresse_->setText(qs(a));
  preset_->setCurrentIndex(static_cast<int>(preset_transcription(a, propre(modele_->text()))));
  if (settings_.lire(reglage<std::string_view>("reconnaissance_adresse")) != a)
    settings_.modifier_config("reconnaissance_adresse", a);
}

void SectionVoix::_modele_fini() {
  const std::string m = propre(modele_->text());
  preset_->setCurrentIndex(static_cast<int>(preset_transcription(propre(adresse_->text()), m)));
  if (settings_.lire(reglage<std::string_view>("reconnaissance_modele")) != m)
    settings_.modifier_config("reconnaissance_modele", m);
}

void SectionVoix::_cle_finie() {
  if (!cle_modifiee_ || services_.cle_reconnaissance == nullptr) return;
  cle_modifiee_ = false;
  const std::string cle = propre(cle_->text());
  etat_cle_->setText(QStringLiteral("Enregistrement…"));
  QPointer<SectionVoix> moi(this);
  lanceur_de_fond().lancer("Clé reconnaissance", [moi, coffre = services_.cle_reconnaissance, cle] {
    QString etat;
    try {
      const auto protection = coffre->enregistrer(cle);
      etat = etat_cle_enregistree(cle, protection);
    } catch (const std::exception& e) {
      etat = QStringLiteral("Clé non enregistrée : ") + QString::fromUtf8(e.what());
    }
    post_to_ui(moi, [moi, etat] { moi->etat_cle_->setText(etat); });
  });
}

void SectionVoix::tester() {
  if (!tester_->isEnabled()) return;
  tester_->setEnabled(false);
  QPalette pal = verdict_->palette();
  pal.setColor(QPalette::WindowText, couleurs_.gray);
  verdict_->setPalette(pal);
  verdict_->setText(QStringLiteral("⏳ Test en cours…"));
  OptionsTranscription o;
  o.adresse = propre(adresse_->text());
  o.modele = propre(modele_->text());
  o.cle = propre(cle_->text());
  o.delai_total = std::chrono::seconds(15);
  QPointer<SectionVoix> moi(this);
  lanceur_de_fond().lancer("Test reconnaissance", [moi, o, phrase = services_.phrase_de_test] {
    const std::vector<std::int16_t> audio = phrase ? phrase() : std::vector<std::int16_t>{};
    std::string texte;
    bool reussi = false;
    if (audio.empty()) {
      texte = "⚠️ Aucune voix du système ne peut fabriquer la phrase de test.";
    } else {
      const Transcription t = transcrire_par_service(audio, 16000, "fr", o);
      reussi = t.genre == Transcription::Genre::Reconnu;
      texte = verdict_transcription(t, o);
    }
    post_to_ui(moi, [moi, texte, reussi] {
      const QColor couleur = reussi ? moi->couleurs_.green
                             : texte.starts_with("⚠️") ? moi->couleurs_.yellow
                                                       : moi->couleurs_.red;
      QPalette p = moi->verdict_->palette();
      p.setColor(QPalette::WindowText, couleur);
      moi->verdict_->setPalette(p);
      moi->verdict_->setText(QString::fromStdString(texte));
      moi->tester_->setEnabled(true);
      emit moi->verdict_montre(moi->verdict_->text());
    });
  });
}

}  // namespace nerio::app
