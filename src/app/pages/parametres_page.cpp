/*
 * Builds a scrolling column of settings controls and links them to the shared Settings record.
 * Check boxes and the language box write at once through modifier_config. Sliders go through
 * differer_config, which during a drag keeps the latest value per key in en_attente_ until
 * ecrire_differe writes it, on the timer, when the knob is released or when the application quits.
 * The start-up switch stands apart: it reads and changes the platform's state and is set back when
 * that fails. Initial values are put into the controls before their signals are connected, so
 * building the page does not write sliders back.
 */
#include "app/pages/parametres_page.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/model/activite.h"
#include "app/pages/champ_raccourci.h"
#include "app/pages/commun.h"
#include "app/pages/parametres_choix.h"
#include "app/pages/parametres_rangees.h"
#include "app/pages/service_ia_section.h"
#include "app/systeme/presence_zone.h"
#include "core/console.h"
#include "core/json_file.h"
#include "core/langues.h"
#include "core/text.h"
#include "core/version.h"
#include "engine/service_ia.h"
#include "platform/autostart.h"

namespace nerio::app {

CaseParametre::CaseParametre(QColor boite, QColor coche, QColor fond, QWidget* parent)
    : QCheckBox(parent), boite_(boite), coche_(coche), fond_(fond), bord_(Palette::check_edge) {
  setCursor(Qt::PointingHandCursor);
}

// The base class is not called, so the style draws nothing: what is painted here is the whole look
// of the box.
void CaseParametre::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), fond_);  // the same in the normal and the active state
  // At the hinted size of 18 x 18 this leaves a 15 x 15 square starting at (1, 1).
  const QRect r = rect().adjusted(1, 1, -2, -2);
  p.fillRect(r, boite_);
  // The box's own colour is close to the page's: an outline shows where it is.
  p.setPen(QPen(bord_, 1));
  // A one-pixel pen makes drawRect cover one pixel more than the given width and height, so the
  // rectangle is shrunk by one to keep the outline on the square's edge.
  p.drawRect(r.adjusted(0, 0, -1, -1));
  if (!isChecked()) return;
  // Turned on only after the outline, which stays sharp, so that the slanted strokes are smooth.
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(coche_, 2.4);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  QPainterPath path;
  // Points are fractions of the square, so the mark scales with it. For the 15 x 15 square they
  // are (4, 9.25), (7.3, 12.7) and (13.3, 4.75).
  path.moveTo(r.left() + r.width() * 0.2, r.top() + r.height() * 0.55);
  path.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.78);
  path.lineTo(r.left() + r.width() * 0.82, r.top() + r.height() * 0.25);
  p.drawPath(path);
}

// The style is asked for the knob's rectangle instead of computing it from the value, because the
// knob's size and travel depend on the style in use.
QRect Glissiere::poignee() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

// QSlider's own handler is not called, so the value cannot change here.
void Glissiere::wheelEvent(QWheelEvent* e) {
  molette_vers_page(this, e);
}

void ChoixSansMolette::wheelEvent(QWheelEvent* e) {
  molette_vers_page(this, e);
}

CurseurParametre::CurseurParametre(int min, int max, QColor texte, QColor fond, QWidget* parent)
    : QWidget(parent) {
  // Created with the text of max so that the fixed size below is measured on it; the real starting
  // text is set further down. This expects max to be at least as wide as the other values, as 100
  // is for 0 to 100.
  valeur_ = etiquette(QString::number(max), texte, police(10), this);
  valeur_->setAlignment(Qt::AlignCenter);
  valeur_->setObjectName(QStringLiteral("valeur_curseur"));
  valeur_->setFixedSize(QFontMetrics(valeur_->font()).horizontalAdvance(QString::number(max)) + 8,
                        valeur_->sizeHint().height());
  slider_ = new Glissiere(this);
  slider_->setRange(min, max);
  slider_->setSingleStep(1);
  slider_->setPageStep(1);
  // Neither a click nor Tab gives the slider the keyboard, so arrow keys do not change a setting
  // by accident.
  slider_->setFocusPolicy(Qt::NoFocus);
  slider_->setFixedWidth(LARGEUR_CURSEUR);
  // There is no layout in this widget: the slider is placed by hand under the label, and the fixed
  // size below is the sum of both heights.
  slider_->move(0, valeur_->height());
  QPalette pal = slider_->palette();
  pal.setColor(QPalette::Window, fond);
  pal.setColor(QPalette::Button, fond);
  slider_->setPalette(pal);
  setFixedSize(LARGEUR_CURSEUR, valeur_->height() + slider_->sizeHint().height());
  slider_->resize(LARGEUR_CURSEUR, slider_->sizeHint().height());
  // setRange has already brought the value to min, before the connection below exists, so the
  // label must be set by hand.
  valeur_->setText(QString::number(min));
  connect(slider_, &QSlider::valueChanged, this, [this](int v) {
    valeur_->setText(QString::number(v));
    placer_valeur();
  });
}

void CurseurParametre::placer_valeur() {
  const int centre = slider_->poignee().center().x();
  // Centres the label on the knob but keeps it inside the widget. With a label 30 wide in 300, a
  // knob centre at 5 gives -10, held to 0, and one at 295 gives 280, held to 270.
  const int x = std::clamp(centre - valeur_->width() / 2, 0, width() - valeur_->width());
  valeur_->move(x, 0);
}

namespace {

constexpr int LARGEUR_NOTE = 470;

// The length is passed because a string_view need not end with a null character.
QString texte_de(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace

// Rounding matters for stored fractions: 0.29 x 100 is slightly under 29 in binary and would
// become 28 if truncated. The clamp is done on doubles, before the cast, because converting a
// double outside int's range is undefined.
int position_curseur(double valeur, double facteur, int min, int max) {
  const double x = std::round(valeur * facteur);
  // Infinity goes to the end of its sign; NaN compares false and so gives min.
  if (!std::isfinite(x)) return x > 0 ? max : min;
  return static_cast<int>(std::clamp(x, static_cast<double>(min), static_cast<double>(max)));
}

PageParametres::PageParametres(const Palette& c, Settings& settings,
                               std::function<void(const std::string&)> parler, QWidget* parent,
                               ServiceIa* service_ia, ServicesVoix voix)
    : Cadre(c.bg, std::nullopt, parent),
      couleurs_(c),
      settings_(settings),
      parler_(std::move(parler)),
      service_ia_(service_ia) {
  setObjectName(QStringLiteral("page_param"));
  ecriture_.setSingleShot(true);
  ecriture_.setInterval(DELAI_GLISSEMENT);
  connect(&ecriture_, &QTimer::timeout, this, &PageParametres::ecrire_differe);
  // A value still waiting when the event loop ends is written then. Without an application object
  // there is nothing to connect to.
  if (auto* app = QCoreApplication::instance())
    connect(app, &QCoreApplication::aboutToQuit, this, &PageParametres::ecrire_differe);
  QVBoxLayout* page = colonne(this);
  placer(page, etiquette(QStringLiteral("⚙️ PARAMÈTRES NERIO"), c.gold, police(18, true)),
         QMargins(0, 15, 0, 15), Qt::AlignHCenter);

  canvas_ = defilement_vertical(c.bg, false, Qt::ScrollBarAlwaysOn);
  canvas_->setObjectName(QStringLiteral("canvas_param"));
  canvas_->setFocusPolicy(Qt::NoFocus);
  page->addWidget(canvas_, 1);

  auto* col = new Cadre(c.bg);
  colonne_param_ = col;
  col->setObjectName(QStringLiteral("colonne_param"));
  QVBoxLayout* l = colonne(col);
  // As wide as its widest row; the scroll region follows its size.
  l->setSizeConstraint(QLayout::SetFixedSize);

  _section(l, QStringLiteral("🎤 VOIX"));
  var_voix_ = _toggle_config(l, QStringLiteral("Voix activée"), reglage<bool>("voix_active"));

  auto* rang_langue = new Cadre(c.bg);
  QHBoxLayout* rl = rangee(rang_langue);
  rl->addWidget(etiquette(QStringLiteral("🌍 Langue du micro et de la voix"), c.white, police(10)));
  rl->addStretch(1);
  rl->addSpacing(ECART_LIBELLE);  // never against the label, even in the widest row
  langue_var_ = new ChoixSansMolette;
  langue_var_->setObjectName(QStringLiteral("langue_var"));
  langue_var_->setEditable(false);
  langue_var_->setFont(police(10));
  langue_var_->setMinimumContentsLength(16);
  langue_var_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // The items must be there before montrer_langue runs: in a box that is not editable,
  // setCurrentText only selects an existing item.
  for (const auto& langue : LANGUES)
    langue_var_->addItem(QString::fromUtf8(langue.nom.data(), static_cast<int>(langue.nom.size())));
  montrer_langue(settings_.langue());
  // activated fires for a choice made by the user, not for setCurrentText, so showing a language
  // from the program writes nothing.
  connect(langue_var_, &QComboBox::activated, this, [this](int i) {
    const auto [choisi, locale] = langue_pour_nom(langue_var_->itemText(i).toStdString());
    modifier_config("langue", choisi);
  });
  rl->addWidget(langue_var_);
  placer(l, rang_langue, QMargins(40, 8, 40, 10));

  // The lambda reads scale_vol_, which is assigned only once _curseur has returned. That works
  // because _curseur sets the initial value before connecting the lambda. Position 35 is stored as
  // 0.35.
  scale_vol_ =
      _curseur(l, QStringLiteral("Volume:"), 0, 100, position_curseur(settings_.volume(), 100, 0, 100),
               [this](int p) { differer_config("volume", p / 100.0, scale_vol_->isSliderDown()); });
  scale_vol_->setObjectName(QStringLiteral("scale_vol"));
  // The factor is 1: the speed is stored as the slider's own number, and a stored 300 would show
  // as 250.
  scale_vit_ = _curseur(l, QStringLiteral("Vitesse:"), 100, 250,
                        position_curseur(static_cast<double>(settings_.vitesse()), 1, 100, 250),
                        [this](int p) { differer_config("vitesse", p, scale_vit_->isSliderDown()); });
  scale_vit_->setObjectName(QStringLiteral("scale_vit"));

  test_voix_ = bouton_releve(QStringLiteral("🔊 Tester la voix sélectionnée"), c.blue, Palette::pure_white,
                             police(9, true));
  test_voix_->setObjectName(QStringLiteral("test_voix"));
  connect(test_voix_, &QPushButton::clicked, this, &PageParametres::tester_voix);
  placer(l, test_voix_, QMargins(40, 5, 0, 5), Qt::AlignLeft);

  _section(l, QStringLiteral("🎙️ MICROPHONE / ÉCOUTE"));
  var_ecoute_ = _toggle_config(l, QStringLiteral("Micro autorisé"), reglage<bool>("ecoute_auto"));
  _info(l, QStringLiteral("Mot d'activation: '") + QString::fromStdString(settings_.mot_activation()) +
               QStringLiteral("'"));

  auto* champ = new ChampRaccourci(c, QString::fromStdString(settings_.raccourci_micro()));
  connect(champ, &ChampRaccourci::choisie, this,
          [this](const QString& t) { modifier_config("raccourci_micro", t.toStdString()); });
  placer(l, champ, QMargins(40, 6, 40, 4));

  // Two sections have "VOIX" in their title; this is the one montrer_section_voix scrolls to, so
  // its title is kept.
  titre_voix_ = _section(l, QStringLiteral("🎙️ VOIX"));
  section_voix_ = new SectionVoix(c, settings_, std::move(voix));
  l->addWidget(section_voix_);

  _section(l, QStringLiteral("🧠 IA"));
  modele_ia_ = etiquette(QString(), couleurs_.gray, police(10));
  modele_ia_->setObjectName(QStringLiteral("modele_ia"));
  placer(l, modele_ia_, QMargins(40, 3, 0, 3), Qt::AlignLeft);
  // Fills the label just created, so it must come after modele_ia_ is set.
  montrer_modele_ia();
  scale_creat_ = _curseur(
      l, QStringLiteral("Créativité:"), 0, 100, position_curseur(settings_.ia_creativite(), 100, 0, 100),
      [this](int p) { differer_config("ia_creativite", p / 100.0, scale_creat_->isSliderDown()); });
  scale_creat_->setObjectName(QStringLiteral("scale_creat"));

  _section(l, QStringLiteral("🤖 AGENTS"));
  var_sefa_ = _toggle_config(l, QStringLiteral("🎬 Sefa (Vidéos)"), reglage<bool>("sefa_actif"));
  var_dravo_ = _toggle_config(l, QStringLiteral("⌨ Dravo (Code)"), reglage<bool>("dravo_actif"));
  _section(l, QStringLiteral("💻 RECHERCHE DE CODE"));
  var_github_ = _toggle_config(l, QStringLiteral("GitHub ON/OFF"), reglage<bool>("github_on"));
  var_verif_ = _toggle_config(l, QStringLiteral("Vérification sécurité"), reglage<bool>("verif_securite"));
  _section(l, QStringLiteral("🛡️ SÉCURITÉ"));
  var_scan_ = _toggle_config(l, QStringLiteral("Scan automatique"), reglage<bool>("scan_auto"));
  var_scan_dem_ = _toggle_config(l, QStringLiteral("Scan au démarrage"), reglage<bool>("scan_demarrage"));
  _section(l, QStringLiteral("📝 NOTES"));
  var_notes_ = _toggle_config(l, QStringLiteral("Sauvegarde auto"), reglage<bool>("notes_auto_save"));
  _section(l, QStringLiteral("🎨 APPARENCE"));
  var_anim_ = _toggle_config(l, QStringLiteral("Animations"), reglage<bool>("animations"));
  var_neon_ = _toggle_config(l, QStringLiteral("Effets néon"), reglage<bool>("neon"));
  l->addWidget(new SectionFilEtDates(c, settings_));
  l->addWidget(new SectionSauvegarde(c, settings_));
  _section(l, QStringLiteral("🚀 DÉMARRAGE"));
  _toggle_config(l, QStringLiteral("Proposer la connexion Google au démarrage"),
                 reglage<bool>("proposer_connexion"));
  // Uses _toggle, not _toggle_config: the state comes from the platform and no settings key is
  // written.
  var_demarrage_ = _toggle(l, texte_de(platform::libelle_demarrage()), platform::demarrage_actif(),
                           [this](bool actif) { toggle_demarrage(actif); });
  var_demarrage_->setObjectName(QStringLiteral("var_demarrage"));
  QCheckBox* zone =
      _toggle_config(l, QStringLiteral("Fermer la fenêtre garde Neria dans la zone de notification"),
                     reglage<bool>("fermer_dans_la_zone"));
  if (!zone_disponible()) {
    // Only the box is disabled; the stored choice is not changed and is still what the box shows.
    zone->setEnabled(false);
    QLabel* raison = etiquette(raison_absence_zone(), couleurs_.gray, police(10));
    raison->setWordWrap(true);
    // The column takes its rows' size hints, which know nothing of wrapping:
    // the height for this width is given, or only the first line shows.
    raison->setFixedWidth(LARGEUR_NOTE);
    raison->setMinimumHeight(raison->heightForWidth(LARGEUR_NOTE));
    placer(l, raison, QMargins(40, 3, 0, 3), Qt::AlignLeft);
  }
  _section(l, QStringLiteral("💬 RÉPONSES"));
  var_progressive_ =
      _toggle_config(l, QStringLiteral("Réponses progressives (affichées et lues pendant qu'elles arrivent)"),
                     reglage<bool>("reponse_progressive"));
  _toggle_config(l, QStringLiteral("Afficher la source de chaque réponse (sous sa bulle)"),
                 reglage<bool>("afficher_source"));
  titre_ia_ = _section(l, QStringLiteral("🧠 SERVICE IA"));
  section_ia_ = new SectionServiceIa(c, settings_, service_ia);
  l->addWidget(section_ia_);
  _toggle_config(l, QStringLiteral("Compréhension précise"), reglage<bool>("comprehension_precise"));
  QLabel* precise =
      etiquette(QStringLiteral("Les commandes ne se déclenchent que quand le message les demande "
                               "(mots entiers, pas les questions) ; la table intégrée ne répond "
                               "seule que si elle est sûre, le reste va au modèle."),
                couleurs_.gray, police(10));
  precise->setWordWrap(true);
  precise->setFixedWidth(470);  // a wrapped label's own guess would make it narrow and clip it
  placer(l, precise, QMargins(40, 3, 0, 3), Qt::AlignLeft);
  _section(l, QStringLiteral("ℹ️ À PROPOS"));
  _info(l, QStringLiteral("Neria ") + QString::fromLatin1(version()));
  placer(l, etiquette(QString(), c.white, police(10)), QMargins(0, 20, 0, 20));

  // Done last, once the column has its layout and rows, as QScrollArea expects; the scroll area
  // then owns the column.
  canvas_->setWidget(col);
}

QLabel* PageParametres::_section(QVBoxLayout* parent, const QString& titre) {
  return section_parametres(parent, couleurs_, titre);
}

void PageParametres::montrer_section_ia() {
  // Applies pending layout changes first, otherwise mapTo could return the title's old position. A
  // title at y = 900 gives a scroll value of 880; the scroll bar holds the value within its range.
  colonne_param_->layout()->activate();
  // The section's line sits 20 px above its title.
  canvas_->verticalScrollBar()->setValue(titre_ia_->mapTo(colonne_param_, QPoint(0, 0)).y() - 20);
}

void PageParametres::montrer_section_voix() {
  colonne_param_->layout()->activate();
  canvas_->verticalScrollBar()->setValue(titre_voix_->mapTo(colonne_param_, QPoint(0, 0)).y() - 20);
}

QCheckBox* PageParametres::_toggle(QVBoxLayout* parent, const QString& label, bool initial,
                                   std::function<void(bool)> action) {
  return case_parametres(parent, couleurs_, label, initial, std::move(action));
}

QCheckBox* PageParametres::_toggle_config(QVBoxLayout* parent, const QString& label, Reglage<bool> r) {
  // The lambda outlives this call, so it captures its own copy of the key. The key also becomes
  // the object name, by which the box can be looked up.
  const std::string cle(r.cle());
  QCheckBox* b =
      _toggle(parent, label, settings_.lire(r), [this, cle](bool etat) { modifier_config(cle, etat); });
  b->setObjectName(QString::fromStdString(cle));
  return b;
}

QSlider* PageParametres::_curseur(QVBoxLayout* parent, const QString& legende, int min, int max, int initial,
                                  std::function<void(int)> action) {
  placer(parent, etiquette(legende, couleurs_.white, police(10)), QMargins(40, 0, 0, 0), Qt::AlignLeft);
  auto* c = new CurseurParametre(min, max, couleurs_.white, couleurs_.bg);
  // Set before the action is connected below, so showing the stored value does not write it back.
  // The slider holds it within min and max.
  c->slider()->setValue(initial);
  c->valeur()->setText(QString::number(c->slider()->value()));
  // Every step, dragged or not, is kept; the file follows after a pause or
  // at once when the knob is let go.
  Glissiere* g = c->slider();
  connect(g, &QSlider::valueChanged, this, [action = std::move(action)](int p) { action(p); });
  // The end of a drag does not wait for the timer. With nothing waiting, the call writes nothing.
  connect(g, &QSlider::sliderReleased, this, &PageParametres::ecrire_differe);
  placer(parent, c, QMargins(40, 0, 40, 0), Qt::AlignLeft);
  return c->slider();
}

void PageParametres::montrer_modele_ia() {
  // The model of the next call: the service's when there is one (its
  // address may come from the environment), else the setting's.
  std::string modele;
  if (service_ia_ != nullptr) {
    modele = service_ia_->modele();
  } else {
    // Blanks are removed first, so a setting made only of spaces counts as empty and falls back to
    // MODELE_IA.
    modele = text::sans_blancs(settings_.lire(reglage<std::string_view>("ia_modele")));
    if (modele.empty()) modele = std::string(MODELE_IA);
  }
  QString texte = QStringLiteral("Modèle: ") + QString::fromStdString(modele);
  // The server is named only when its address was imposed from outside the settings, by the
  // environment or the .env file, so the user can see why the page's own value is not the one in
  // use.
  if (service_ia_ != nullptr && (service_ia_->provenance_adresse() == Provenance::Environnement ||
                                 service_ia_->provenance_adresse() == Provenance::FichierEnv)) {
    // Both arguments go to one arg() call, which replaces them in a single pass: a "%2" inside the
    // address would not be taken for a placeholder.
    texte += QStringLiteral(" — serveur %1 (fixé par %2)")
                 .arg(QString::fromStdString(service_ia_->adresse()),
                      service_ia_->provenance_adresse() == Provenance::Environnement
                          ? QStringLiteral("l'environnement")
                          : QStringLiteral("le fichier .env"));
  }
  modele_ia_->setText(texte);
}

void PageParametres::_info(QVBoxLayout* parent, const QString& texte) {
  placer(parent, etiquette(texte, couleurs_.gray, police(10)), QMargins(40, 3, 0, 3), Qt::AlignLeft);
}

// Example: 0.4 is waiting from a drag when 0.7 is written here. Without the erase, the timer would
// later put 0.4 back.
void PageParametres::modifier_config(const std::string& cle, Valeur valeur) {
  en_attente_.erase(cle);  // a later value written directly wins over a waiting one
  settings_.modifier_config(cle, std::move(valeur));
}

void PageParametres::montrer_langue(const std::string& code) {
  langue_var_->setCurrentText(QString::fromStdString(nom_pour_code(code)));
}

void PageParametres::differer_config(const std::string& cle, Valeur valeur, bool glisse) {
  if (!glisse) {  // a click on the groove, a value set by the program: at once
    modifier_config(cle, std::move(valeur));
    return;
  }
  // Keyed by setting, so each new position replaces the previous one and different sliders can
  // wait side by side.
  en_attente_[cle] = std::move(valeur);
  // A running timer is not restarted, so a long drag still writes regularly. Moves at 0, 50 and
  // 100 ms give one write at 150 ms, with the value of the last move; the next move starts a new
  // delay.
  if (!ecriture_.isActive()) ecriture_.start();
}

void PageParametres::ecrire_differe() {
  ecriture_.stop();
  // The waiting values are taken out before any is written, so a change made to en_attente_ during
  // the loop cannot disturb the iteration. The clear() is needed because a moved-from map has no
  // guaranteed content.
  auto attente = std::move(en_attente_);
  en_attente_.clear();
  for (auto& [cle, valeur] : attente) {
    // Calls the settings record directly: these keys have already left en_attente_, so there is
    // nothing to erase.
    settings_.modifier_config(cle, std::move(valeur));
  }
}

// Without a parler_ the button does nothing; calling an empty std::function would throw.
void PageParametres::tester_voix() {
  // parler only queues the text.
  if (parler_) parler_(TEXTE_TEST_VOIX.toStdString());
}

void PageParametres::toggle_demarrage(bool actif) {
  // The platform code is given the function to write with, so its files go through
  // ecrire_fichier_atomique. The result holds a message on failure and is empty on success.
  const auto erreur = platform::modifier_demarrage(
      actif,
      [](const std::filesystem::path& p, std::string_view octets) { ecrire_fichier_atomique(p, octets); });
  if (!erreur) {
    console_ligne(actif ? "✅ Auto-démarrage activé!" : "❌ Auto-démarrage désactivé!");
    return;
  }
  // actif is the state just asked for, so its opposite is the one the box had before the click.
  var_demarrage_->setChecked(!actif);
  emit activite(QStringLiteral("⚠️"), texte_de(platform::titre_echec_demarrage()),
                QStringLiteral("Impossible de modifier ce réglage : ") + QString::fromStdString(*erreur),
                Statut::terminee);
}

}  // namespace nerio::app
