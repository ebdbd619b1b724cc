/*
 * Builds the speech recognition rows of the settings page, stores each finished choice in the
 * settings, and runs the key storage, the service test and the model download. The widgets feed
 * small slots that read the fields, write a setting only when it differs, then refresh what is
 * shown. Slow work goes to the background launcher with copies of what it needs, and its result
 * comes back through post_to_ui, the place where those tasks touch widgets. A QPointer stands for
 * the section in these tasks, since the page may be gone when they end. One shared setting holds
 * the model, whether it is a service's model, a built-in one or a file path.
 */
#include "app/pages/voix_section.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <exception>
#include <iterator>

#include "app/drawing/widgets.h"
#include "app/model/qtexte.h"
#include "app/pages/commun.h"
#include "app/pages/parametres_rangees.h"
#include "app/systeme/lanceur.h"
#include "app/systeme/ui_post.h"
#include "core/reglages_permis.h"
#include "core/text.h"
#include "engine/service_ia.h"
#include "voice/modeles_whisper.h"
#include "voice/moteur_whisper.h"
#include "voice/service_transcription.h"

namespace nerio::app {

namespace {

// The text fields are read through this before being compared, stored or sent, so that a stored
// value and a freshly read one compare in the same form.
std::string propre(const QString& t) {
  return text::sans_blancs(t.toStdString());
}

}  // namespace

// The rows are created first, then the two display methods run, because these touch widgets of
// both groups. Reading the key comes last, as it may return early when there is no key store.
SectionVoix::SectionVoix(const Palette& c, Settings& settings, ServicesVoix services, QWidget* parent)
    : QWidget(parent), couleurs_(c), settings_(settings), services_(std::move(services)) {
  setObjectName(QStringLiteral("section_voix"));
  auto* grille = new QGridLayout(this);
  grille->setContentsMargins(40, 2, 40, 2);
  grille->setHorizontalSpacing(16);
  grille->setVerticalSpacing(6);
  int rang = 0;
  std::vector<QWidget*>* groupe = nullptr;  // the rows of one choice of "Reconnaissance"
  // Label and field share one grid row, hence the increment on the second call only. Both are
  // recorded in the current group, so hiding the group leaves no orphan label.
  const auto ligne = [&](const QString& legende, QWidget* champ) {
    QLabel* l = etiquette(legende, c.white, police(10));
    grille->addWidget(l, rang, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grille->addWidget(champ, rang++, 1);
    if (groupe != nullptr) groupe->insert(groupe->end(), {l, champ});
  };
  // For a widget without a legend: it takes a whole row, starting at the given column and spanning
  // the given number of columns.
  const auto seul = [&](QWidget* w, int colonne, int largeur, Qt::Alignment a = {}) {
    grille->addWidget(w, rang++, colonne, 1, largeur, a);
    if (groupe != nullptr) groupe->push_back(w);
  };

  mode_ = new QComboBox;
  mode_->setObjectName(QStringLiteral("voix_reconnaissance"));
  for (const auto& l : LIBELLES_RECONNAISSANCE) mode_->addItem(l);
  // A stored mode that matches no entry leaves the box on its first choice, and the setting itself
  // is not rewritten.
  const std::string mode = settings_.lire(reglage<std::string_view>("reconnaissance"));
  for (std::size_t i = 0; i < MODES_RECONNAISSANCE.size(); ++i)
    if (MODES_RECONNAISSANCE[i] == mode) mode_->setCurrentIndex(static_cast<int>(i));
  peindre_champ(mode_, c);
  mode_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // The combo boxes use activated, which Qt emits for a user's choice and not for setCurrentIndex.
  // The display methods can therefore move the selection without storing anything or calling
  // themselves again.
  connect(mode_, &QComboBox::activated, this, &SectionVoix::_choisir_mode);
  ligne(QStringLiteral("Reconnaissance"), mode_);

  // Rows added from here on show only with the transcription service. The mode row above was added
  // with no group, so it stays visible in every mode.
  groupe = &rangs_service_;
  const std::string adresse = settings_.lire(reglage<std::string_view>("reconnaissance_adresse"));
  const std::string modele = settings_.lire(reglage<std::string_view>("reconnaissance_modele"));
  preset_ = new QComboBox;
  preset_->setObjectName(QStringLiteral("voix_preset"));
  for (const auto& p : PRESETS_TRANSCRIPTION) preset_->addItem(q(p.libelle));
  preset_->setCurrentIndex(static_cast<int>(preset_transcription(adresse, modele)));
  peindre_champ(preset_, c);
  // The longest preset would widen the whole page past small screens.
  preset_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  connect(preset_, &QComboBox::activated, this, &SectionVoix::_choisir_preset);
  ligne(QStringLiteral("Service"), preset_);

  adresse_ = new QLineEdit(q(adresse));
  adresse_->setObjectName(QStringLiteral("voix_adresse"));
  adresse_->setPlaceholderText(QStringLiteral("http://127.0.0.1:8080/v1"));
  peindre_champ(adresse_, c);
  // editingFinished comes on Return or when focus leaves, not after setText. Code that fills a
  // field itself must therefore call the matching slot afterwards.
  connect(adresse_, &QLineEdit::editingFinished, this, &SectionVoix::_adresse_finie);
  ligne(QStringLiteral("Adresse"), adresse_);

  modele_ = new QLineEdit(q(modele));
  modele_->setObjectName(QStringLiteral("voix_modele"));
  modele_->setPlaceholderText(q(MODELE_TRANSCRIPTION_PAR_DEFAUT));
  peindre_champ(modele_, c);
  connect(modele_, &QLineEdit::editingFinished, this, &SectionVoix::_modele_fini);
  ligne(QStringLiteral("Modèle"), modele_);

  cle_ = champ_cle(c, QStringLiteral("voix_cle"));
  // textEdited ignores setText, so showing the key read from the store does not mark it as
  // modified.
  connect(cle_, &QLineEdit::textEdited, this, [this] { cle_modifiee_ = true; });
  connect(cle_, &QLineEdit::editingFinished, this, &SectionVoix::_cle_finie);
  ligne(QStringLiteral("Clé"), cle_);

  etat_cle_ = etiquette(QString(), c.gray, police(9));
  etat_cle_->setObjectName(QStringLiteral("voix_etat_cle"));
  seul(etat_cle_, 1, 1);

  tester_ = bouton_releve(QStringLiteral("Tester"), c.blue, Palette::pure_white, police(9, true));
  tester_->setObjectName(QStringLiteral("voix_tester"));
  connect(tester_, &QPushButton::clicked, this, &SectionVoix::tester);
  seul(tester_, 0, 2, Qt::AlignLeft);

  verdict_ = etiquette(QString(), c.gray, police(10));
  verdict_->setObjectName(QStringLiteral("voix_verdict"));
  verdict_->setWordWrap(true);
  verdict_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  seul(verdict_, 0, 2);

  // Rows added from here on belong to the built-in engine.
  groupe = &rangs_integree_;
  integre_ = new QComboBox;
  integre_->setObjectName(QStringLiteral("voix_modele_integre"));
  for (const auto& m : MODELES_WHISPER) {
    QString l = q(m.nom) + QStringLiteral(" — ") + q(taille_lisible(m.octets_moteur));
    if (m.nom == MODELE_WHISPER_PAR_DEFAUT) l += QStringLiteral(" (par défaut)");
    integre_->addItem(l);
  }
  // This extra entry comes after the known models, so its index equals their number.
  // _choisir_modele_integre and _montrer_modele both count on that position.
  integre_->addItem(QStringLiteral("Un fichier choisi…"));
  peindre_champ(integre_, c);
  integre_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  connect(integre_, &QComboBox::activated, this, &SectionVoix::_choisir_modele_integre);
  ligne(QStringLiteral("Modèle intégré"), integre_);

  info_modele_ = etiquette(QString(), c.gray, police(9));
  info_modele_->setObjectName(QStringLiteral("voix_modele_info"));
  info_modele_->setWordWrap(true);
  info_modele_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  seul(info_modele_, 0, 2);

  progres_ = new QProgressBar;
  progres_->setObjectName(QStringLiteral("voix_progres"));
  // The bar counts in tenths of a percent: a value of 456 fills 45.6 % of it and is written as 45
  // %.
  progres_->setRange(0, 1000);
  progres_->setTextVisible(true);
  progres_->setFormat(QStringLiteral("%p %"));
  progres_->setFont(police(9));
  seul(progres_, 0, 2);

  // The three buttons sit in one holder, so the group hides them as a single row while "Annuler"
  // keeps a visibility of its own inside it.
  auto* boutons = new QWidget;
  auto* rb = new QHBoxLayout(boutons);
  rb->setContentsMargins(0, 0, 0, 0);
  telecharger_ = bouton_releve(QStringLiteral("⬇️ Télécharger"), c.blue, Palette::pure_white, police(9, true));
  telecharger_->setObjectName(QStringLiteral("voix_telecharger"));
  connect(telecharger_, &QPushButton::clicked, this, &SectionVoix::telecharger);
  annuler_ = bouton_releve(QStringLiteral("Annuler"), c.red, Palette::pure_white, police(9, true));
  annuler_->setObjectName(QStringLiteral("voix_annuler"));
  connect(annuler_, &QPushButton::clicked, this, &SectionVoix::annuler_telechargement);
  fichier_ = bouton_releve(QStringLiteral("📂 Choisir un fichier…"), c.dark_card, c.white, police(9, true));
  fichier_->setObjectName(QStringLiteral("voix_choisir_fichier"));
  connect(fichier_, &QPushButton::clicked, this, [this] {
    const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("Modèle Whisper (format ggml)"), QString(),
                                                   QStringLiteral("Modèles (*.bin);;Tous les fichiers (*)"));
    // An empty name means the dialog was cancelled; the current model then stays.
    if (!f.isEmpty()) choisir_fichier(f);
  });
  rb->addWidget(telecharger_);
  rb->addWidget(annuler_);
  rb->addWidget(fichier_);
  rb->addStretch(1);
  seul(boutons, 0, 2);
  groupe = nullptr;
  // By now the layouts have given the widgets their parents. Calling setVisible(true) on a widget
  // without a parent would open it as a window of its own.
  _montrer_modele();
  _montrer_mode();

  if (services_.cle_reconnaissance == nullptr) {
    cle_->setEnabled(false);
    return;
  }
  // The stored key comes from the keyring, which may take its time.
  QPointer<SectionVoix> moi(this);
  // The task holds the store by plain pointer and does not own it, so the store must live until
  // the task has ended.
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
  // An index of -1 means no selection; the upper bound protects the table lookup below.
  if (i < 0 || i >= static_cast<int>(MODES_RECONNAISSANCE.size())) return;
  const std::string mode(MODES_RECONNAISSANCE[static_cast<std::size_t>(i)]);
  if (settings_.lire(reglage<std::string_view>("reconnaissance")) != mode)
    settings_.modifier_config("reconnaissance", mode);
  // One model setting serves both: a service's model name means nothing to
  // the built-in engine, which then takes its default.
  if (mode == "integree") {
    const std::string m = propre(modele_->text());
    // The name is kept if it is a known built-in model or an existing path. Anything else is
    // emptied through _modele_fini, which also updates the setting that _montrer_modele reads
    // next.
    if (!m.empty() && !modele_whisper(m) && !std::filesystem::exists(std::filesystem::u8path(m))) {
      modele_->clear();
      _modele_fini();
    }
  }
  _montrer_modele();
  _montrer_mode();
}

// The numbers are positions in LIBELLES_RECONNAISSANCE: 1 is the service, 2 the built-in engine,
// and 0 hides both groups.
void SectionVoix::_montrer_mode() {
  const int i = mode_->currentIndex();
  for (QWidget* w : rangs_service_) w->setVisible(i == 1);
  for (QWidget* w : rangs_integree_) w->setVisible(i == 2);
  // Must follow the loops: the bar belongs to the built-in group, which has just shown it whether
  // or not a download runs.
  progres_->setVisible(i == 2 && telechargement_en_cours());
  annuler_->setVisible(telechargement_en_cours());
}

// Takes a position in the built-in list. The choice goes through the model field, because
// _modele_fini stores what that field contains, even while its row is hidden.
void SectionVoix::_choisir_modele_integre(int i) {
  if (i < 0) return;
  if (i >= static_cast<int>(std::size(MODELES_WHISPER))) {  // "Un fichier choisi…"
    // The click returns once the file dialog is closed. The refresh after it puts the box back on
    // the stored model if the user cancelled.
    fichier_->click();
    _montrer_modele();
    return;
  }
  modele_->setText(q(MODELES_WHISPER[static_cast<std::size_t>(i)].nom));
  _modele_fini();
  _montrer_modele();
}

// A path is stored in the same setting as a model name; modele_whisper tells them apart when the
// setting is read back.
void SectionVoix::choisir_fichier(const QString& chemin) {
  modele_->setText(chemin);
  _modele_fini();
  _montrer_modele();
}

// Works from the stored setting, not from the field, so callers must run _modele_fini first. It
// also rewrites the information text: a message meant to stay there has to be set after this call.
void SectionVoix::_montrer_modele() {
  const std::string choisi = settings_.lire(reglage<std::string_view>("reconnaissance_modele"));
  const auto m = modele_whisper(choisi);
  const std::filesystem::path f = fichier_modele(choisi, services_.dossier_modeles);
  std::error_code ec;
  const bool present = std::filesystem::is_regular_file(f, ec);
  // Starts on the "Un fichier choisi…" entry and moves to a model's own position only if the
  // setting names a known one.
  int index = static_cast<int>(std::size(MODELES_WHISPER));
  for (std::size_t k = 0; m && k < std::size(MODELES_WHISPER); ++k)
    if (MODELES_WHISPER[k].nom == m->nom) index = static_cast<int>(k);
  integre_->setCurrentIndex(index);
  QString t;
  if (m) {
    // The real size is shown when the file is there, the expected one otherwise. The amount to
    // download is a separate figure, given below for a missing model.
    t = QStringLiteral("Modèle « %1 » : %2, gardé dans %3 — ")
            .arg(q(m->nom), q(taille_lisible(present ? std::filesystem::file_size(f, ec) : m->octets_moteur)),
                 QString::fromStdString(f.string()));
    t += present ? QStringLiteral("présent.")
                 : QStringLiteral("pas encore téléchargé (%1 depuis le hub de modèles).")
                       .arg(q(taille_lisible(m->octets_hub)));
  } else {
    t = QStringLiteral("Fichier choisi : %1 — %2").arg(QString::fromStdString(f.string()),
                                                      present ? QStringLiteral("%1.").arg(q(taille_lisible(
                                                                    std::filesystem::file_size(f, ec))))
                                                              : QStringLiteral("introuvable."));
  }
  if (!moteur_whisper_disponible())
    t += QStringLiteral("\nCette version de Neria a été construite sans le moteur intégré.");
  info_modele_->setText(t);
  // A download needs a known model that is not there yet, a folder to keep it in, and no other
  // download running.
  telecharger_->setEnabled(m && !present && !telechargement_en_cours() && !services_.dossier_modeles.empty());
}

void SectionVoix::telecharger() {
  const auto m = modele_whisper(settings_.lire(reglage<std::string_view>("reconnaissance_modele")));
  if (!m || telechargement_en_cours() || services_.dossier_modeles.empty()) return;
  // This pointer is both the cancel flag and the sign that a download runs. It has to exist before
  // the two refreshes, which read it to show the bar and "Annuler" and to disable "Télécharger".
  annule_ = std::make_shared<std::atomic<bool>>(false);
  progres_->setValue(0);
  _montrer_mode();
  _montrer_modele();
  const QString debut = QStringLiteral("Téléchargement du modèle « %1 » (%2)…").arg(q(m->nom), q(taille_lisible(m->octets_hub)));
  // Set after _montrer_modele, which would otherwise overwrite it.
  info_modele_->setText(debut);
  emit telechargement_commence(debut);
  QPointer<SectionVoix> moi(this);
  OptionsTelechargement o;
  if (!services_.hub.empty()) o.hub = services_.hub;
  o.annule = annule_.get();
  // Shared, because the options and their callback are copied into the task. Starting at -1 lets
  // the first report through even at 0.
  auto dernier = std::make_shared<int>(-1);
  const QString nom = q(m->nom);
  o.progres = [moi, dernier, nom](const ProgresModele& p) {
    // A fraction of 0.4567 becomes 456, which sets the bar, while the text shows 456 / 10 = 45 %.
    const int mille = static_cast<int>(p.fraction * 1000);
    if (mille == *dernier) return;  // a redraw per tenth of a percent at most
    *dernier = mille;
    const QString texte = p.conversion ? QStringLiteral("Préparation du modèle « %1 »… %2 %").arg(nom).arg(mille / 10)
                                       : QStringLiteral("Téléchargement du modèle « %1 » : %2 % (%3 / %4)")
                                             .arg(nom)
                                             .arg(mille / 10)
                                             .arg(q(taille_lisible(p.octets)), q(taille_lisible(p.total)));
    post_to_ui(moi, [moi, mille, texte] {
      moi->progres_->setValue(mille);
      moi->info_modele_->setText(texte);
      emit moi->telechargement_progresse(texte);
    });
  };
  // The options hold only a bare pointer to the cancel flag. The captured garde shares its
  // ownership, so the flag outlives the section if the page closes during the download.
  lanceur_de_fond().lancer("Modèle de reconnaissance", [moi, m = *m, dossier = services_.dossier_modeles, o,
                                                        garde = annule_] {
    std::error_code ec;
    std::filesystem::create_directories(dossier, ec);
    const ResultatTelechargement r = telecharger_modele(m, dossier, o);
    const QString texte =
        r.reussi ? QStringLiteral("Modèle « %1 » prêt (%2), gardé dans %3.")
                       .arg(q(m.nom), q(taille_lisible(std::filesystem::file_size(r.fichier, ec))),
                            QString::fromStdString(r.fichier.string()))
                 : QStringLiteral("Modèle « %1 » non téléchargé : %2.").arg(q(m.nom), QString::fromStdString(r.raison));
    post_to_ui(moi, [moi, reussi = r.reussi, texte] {
      // Cleared first, so that both refreshes see the download as finished. The failure text comes
      // after them because _montrer_modele rewrites the label; on success its own text stays.
      moi->annule_.reset();
      moi->_montrer_mode();
      moi->_montrer_modele();
      if (!reussi) moi->info_modele_->setText(texte);
      emit moi->telechargement_termine(reussi, texte);
    });
  });
}

// Only raises the flag. annule_ stays set until the task reports its end, so no second download
// can start before then.
void SectionVoix::annuler_telechargement() {
  if (annule_) annule_->store(true);
}

void SectionVoix::_choisir_preset(int i) {
  if (i < 0 || i >= static_cast<int>(std::size(PRESETS_TRANSCRIPTION))) return;
  const auto& p = PRESETS_TRANSCRIPTION[static_cast<std::size_t>(i)];
  if (p.adresse.empty()) {  // "Autre": the user types it
    adresse_->setFocus();
    adresse_->selectAll();
    return;
  }
  // Both fields are filled before either slot runs, since each slot looks up the preset from the
  // address and the model together.
  adresse_->setText(q(p.adresse));
  modele_->setText(q(p.modele));
  _adresse_finie();
  _modele_fini();
  preset_->setCurrentIndex(i);  // two presets may share an address
}

void SectionVoix::_adresse_finie() {
  std::string a = propre(adresse_->text());
  while (!a.empty() && a.back() == '/') a.pop_back();
  adresse_->setText(q(a));
  preset_->setCurrentIndex(static_cast<int>(preset_transcription(a, propre(modele_->text()))));
  if (settings_.lire(reglage<std::string_view>("reconnaissance_adresse")) != a)
    settings_.modifier_config("reconnaissance_adresse", a);
}

void SectionVoix::_modele_fini() {
  const std::string m = propre(modele_->text());
  preset_->setCurrentIndex(static_cast<int>(preset_transcription(propre(adresse_->text()), m)));
  // editingFinished can come again without a change; the comparison avoids a needless write.
  if (settings_.lire(reglage<std::string_view>("reconnaissance_modele")) != m)
    settings_.modifier_config("reconnaissance_modele", m);
}

// Stores the key only after the user has typed in the field. Clearing the mark at once keeps a
// second editingFinished from storing the same text again.
void SectionVoix::_cle_finie() {
  if (!cle_modifiee_ || services_.cle_reconnaissance == nullptr) return;
  cle_modifiee_ = false;
  const std::string cle = propre(cle_->text());
  etat_cle_->setText(QStringLiteral("Enregistrement…"));
  QPointer<SectionVoix> moi(this);
  lanceur_de_fond().lancer("Clé reconnaissance", [moi, coffre = services_.cle_reconnaissance, cle] {
    QString etat;
    // A refusal by the store arrives as an exception and is turned into the status text, so the
    // "Enregistrement…" message gets replaced either way.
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
  // The disabled button doubles as the lock: one test at a time, even when this is called from
  // code. The callback below enables it again.
  if (!tester_->isEnabled()) return;
  tester_->setEnabled(false);
  QPalette pal = verdict_->palette();
  pal.setColor(QPalette::WindowText, couleurs_.gray);
  verdict_->setPalette(pal);
  verdict_->setText(QStringLiteral("⏳ Test en cours…"));
  OptionsTranscription o;
  // The test uses what the fields show now, not the settings, so a key can be tried without having
  // been stored.
  o.adresse = propre(adresse_->text());
  o.modele = propre(modele_->text());
  o.cle = propre(cle_->text());
  o.delai_total = std::chrono::seconds(15);
  QPointer<SectionVoix> moi(this);
  lanceur_de_fond().lancer("Test reconnaissance", [moi, o, phrase = services_.phrase_de_test] {
    // The phrase is made here, off the interface thread. With no function, or no samples from it,
    // the service is not called at all.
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
      // Green needs recognised speech. Otherwise the text decides: a leading warning sign gives
      // yellow, as when no voice can make the phrase, and anything else gives red.
      const QColor couleur = reussi ? moi->couleurs_.green
                             : texte.starts_with("⚠️") ? moi->couleurs_.yellow
                                                       : moi->couleurs_.red;
      QPalette p = moi->verdict_->palette();
      p.setColor(QPalette::WindowText, couleur);
      moi->verdict_->setPalette(p);
      moi->verdict_->setText(QString::fromStdString(texte));
      moi->tester_->setEnabled(true);
      // Emitted once the label is filled, so a listener that calls verdict() gets this same text.
      emit moi->verdict_montre(moi->verdict_->text());
    });
  });
}

}  // namespace nerio::app
