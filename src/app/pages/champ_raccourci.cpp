/*
 * Records a push-to-talk combination from the keyboard and shows whether it works. A click on
 * bouton_ starts recording in commencer(); while enregistre_ is set, eventFilter() diverts that
 * button's key presses to touche(), which waits on lone modifiers, cancels on a bare Escape, or
 * asks the platform code to build a combination. Recording ends in finir(), which restores the
 * button's text and emits the signals. After construction texte_ changes in finir() alone, and
 * empty text means no combination.
 */
#include "app/pages/champ_raccourci.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "app/drawing/widgets.h"
#include "app/pages/commun.h"

namespace nerio::app {

namespace {

const QString TEXTE_AUCUN = QStringLiteral("Aucun");
const QString TEXTE_ATTENTE = QStringLiteral("Appuie… (Échap : annuler)");
constexpr int LARGEUR_MAX = 470;

// Each Qt flag sets one bit, so Ctrl+Alt gives mod_ctrl | mod_alt. Flags not tested here, such as
// the keypad one, are dropped: a keypad digit counts as the ordinary digit.
unsigned modificateurs(Qt::KeyboardModifiers m) {
  unsigned out = 0;
  if (m.testFlag(Qt::ControlModifier)) out |= platform::mod_ctrl;
  if (m.testFlag(Qt::AltModifier)) out |= platform::mod_alt;
  if (m.testFlag(Qt::ShiftModifier)) out |= platform::mod_maj;
  if (m.testFlag(Qt::MetaModifier)) out |= platform::mod_super;
  return out;
}

}  // namespace

// The range tests rely on Qt numbering letters, digits and function keys consecutively: Key_F5 -
// Key_F1 + 1 is 5, hence "F5". touche() passes these names to platform::combinaison, so a spelling
// changed here changes what that parser receives, not just the display.
QString nom_touche(int k) {
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return QChar(static_cast<char16_t>('A' + (k - Qt::Key_A)));
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return QChar(static_cast<char16_t>('0' + (k - Qt::Key_0)));
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return QStringLiteral("F") + QString::number(k - Qt::Key_F1 + 1);
  switch (k) {
    case Qt::Key_Space:
      return QStringLiteral("Espace");
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return QStringLiteral("Entrée");
    case Qt::Key_Tab:
      return QStringLiteral("Tab");
    case Qt::Key_Insert:
      return QStringLiteral("Inser");
    case Qt::Key_Delete:
      return QStringLiteral("Suppr");
    case Qt::Key_Home:
      return QStringLiteral("Début");
    case Qt::Key_End:
      return QStringLiteral("Fin");
    case Qt::Key_PageUp:
      return QStringLiteral("PagePréc");
    case Qt::Key_PageDown:
      return QStringLiteral("PageSuiv");
    case Qt::Key_Left:
      return QStringLiteral("Gauche");
    case Qt::Key_Up:
      return QStringLiteral("Haut");
    case Qt::Key_Right:
      return QStringLiteral("Droite");
    case Qt::Key_Down:
      return QStringLiteral("Bas");
    case Qt::Key_Pause:
      return QStringLiteral("Pause");
    case Qt::Key_ScrollLock:
      return QStringLiteral("ArrêtDéfil");
    case Qt::Key_Print:
      return QStringLiteral("ImprÉcran");
    default:
      return {};
  }
}

ChampRaccourci::ChampRaccourci(const Palette& c, const QString& texte, QWidget* parent)
    : QWidget(parent), couleurs_(c), texte_(texte) {
  setObjectName(QStringLiteral("champ_raccourci"));
  auto* colonne_ = new QVBoxLayout(this);
  colonne_->setContentsMargins(0, 0, 0, 0);
  colonne_->setSpacing(4);
  auto* rang = new QHBoxLayout;
  rang->setContentsMargins(0, 0, 0, 0);
  QLabel* libelle = etiquette(QStringLiteral("🎤 Maintenir pour parler"), c.white, police(10));
  // Never squeezed by the button beside it: the label keeps its whole text.
  libelle->setMinimumWidth(QFontMetrics(libelle->font())
                               .boundingRect(QRect(0, 0, 10000, 100), Qt::AlignTop, libelle->text())
                               .width() +
                           2);
  rang->addWidget(libelle);
  rang->addStretch(1);
  rang->addSpacing(16);
  bouton_ = bouton_releve(texte_.isEmpty() ? TEXTE_AUCUN : texte_, c.dark_card, c.white, police(10, true));
  bouton_->setObjectName(QStringLiteral("bouton_raccourci"));
  bouton_->setAccessibleName(QStringLiteral("Raccourci pour parler"));
  bouton_->setToolTip(QStringLiteral("Clique puis appuie sur la combinaison voulue"));
  // Sized for the waiting prompt, so that starting to record does not widen the button. The 24 px
  // match the frame set by bouton_releve(): 10 px of padding and 2 px of border on each side.
  bouton_->setMinimumWidth(QFontMetrics(bouton_->font()).horizontalAdvance(TEXTE_ATTENTE) + 24);
  // The filter runs before the button's own handling, so Space and Tab can be recorded instead of
  // pressing the button or moving the focus.
  bouton_->installEventFilter(this);
  connect(bouton_, &QPushButton::clicked, this, &ChampRaccourci::commencer);
  rang->addWidget(bouton_);
  effacer_ = bouton_releve(QStringLiteral("✕"), c.dark_card, c.white, police(10, true));
  effacer_->setObjectName(QStringLiteral("effacer_raccourci"));
  effacer_->setAccessibleName(QStringLiteral("Aucun raccourci"));
  effacer_->setToolTip(QStringLiteral("Aucun raccourci"));
  connect(effacer_, &QPushButton::clicked, this, [this] { finir(QString(), true); });
  rang->addWidget(effacer_);
  colonne_->addLayout(rang);
  statut_ = etiquette(QString(), c.gray, police(9));
  statut_->setObjectName(QStringLiteral("statut_raccourci"));
  statut_->setWordWrap(true);
  colonne_->addWidget(statut_);
  // The settings column is as wide as its widest row: a long status wraps
  // instead of widening the page past a small window.
  statut_->setMaximumWidth(LARGEUR_MAX);
}

void ChampRaccourci::montrer_statut(const platform::StatutRaccourci& s) {
  using platform::EtatRaccourci;
  QString texte;
  QColor couleur = couleurs_.gray;
  switch (s.etat) {
    case EtatRaccourci::actif:
      texte = QStringLiteral(
          "✅ Marche partout dans la session : maintiens la touche pour parler, relâche-la "
          "pour finir ; pendant que Neria parle, elle la fait taire.");
      couleur = couleurs_.green;
      break;
    case EtatRaccourci::aucun:
      texte = QStringLiteral("Aucun raccourci : le micro s'ouvre avec le bouton 🎤.");
      break;
    case EtatRaccourci::pris:
    case EtatRaccourci::indisponible:
      texte = QStringLiteral("⚠️ ") + QString::fromStdString(s.raison);
      couleur = couleurs_.yellow;
      break;
  }
  // The whole line is replaced, which also clears a refusal left there by touche().
  statut_->setText(texte);
  QPalette p = statut_->palette();
  p.setColor(QPalette::WindowText, couleur);
  statut_->setPalette(p);
}

void ChampRaccourci::commencer() {
  // A second click while recording changes nothing, so enregistrement(true) goes out once per
  // recording.
  if (enregistre_) return;
  enregistre_ = true;
  bouton_->setText(TEXTE_ATTENTE);
  // Key presses go to the focused widget, and a click does not focus a button on every platform.
  bouton_->setFocus(Qt::OtherFocusReason);
  emit enregistrement(true);
}

// With `change` false, `choisi` is ignored and the button shows the previous combination again.
// The recording flag is saved, then cleared before any signal: slots see enregistre() as false,
// and a focus loss they cause does not come back here. Clearing the combination outside a
// recording therefore emits choisie without enregistrement(false).
void ChampRaccourci::finir(const QString& choisi, bool change) {
  const bool etait = enregistre_;
  enregistre_ = false;
  if (change) texte_ = choisi;
  bouton_->setText(texte_.isEmpty() ? TEXTE_AUCUN : texte_);
  // The new choice first: the window then takes the new key, not the old one again.
  if (change) emit choisie(texte_);
  if (etait) emit enregistrement(false);
}

bool ChampRaccourci::eventFilter(QObject* objet, QEvent* e) {
  if (objet == bouton_ && enregistre_) {
    if (e->type() == QEvent::KeyPress) {
      touche(static_cast<QKeyEvent*>(e));
      // Consumed even when touche() has just ended the recording, so the button does not react to
      // the same press.
      return true;
    }
    // Leaving the button cancels the recording; the event still goes on, so the button handles its
    // own loss of focus.
    if (e->type() == QEvent::FocusOut) finir(QString(), false);
  }
  return QWidget::eventFilter(objet, e);
}

void ChampRaccourci::touche(QKeyEvent* e) {
  const int k = e->key();
  if (k == Qt::Key_Control || k == Qt::Key_Alt || k == Qt::Key_Shift || k == Qt::Key_Meta ||
      k == Qt::Key_Super_L || k == Qt::Key_Super_R || k == Qt::Key_AltGr)
    return;  // the combination is not complete yet
  // Escape cancels when pressed alone. Ctrl+Escape goes on to the platform check, with an empty
  // key name since nom_touche() does not know Escape.
  if (k == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    finir(QString(), false);
    return;
  }
  // Ctrl+Alt+Space arrives here as mod_ctrl | mod_alt and "Espace".
  const auto c = platform::combinaison(modificateurs(e->modifiers()), nom_touche(k).toStdString());
  if (!c) {
    // finir() is not called on a refusal: recording goes on and the next press is tried in turn.
    statut_->setText(
        QStringLiteral("⚠️ Cette touche ne convient pas : choisis une lettre, un chiffre, une touche F, "
                       "Espace… avec Ctrl, Alt ou Super (par exemple Ctrl+Alt+Espace)."));
    return;
  }
  // The text kept is the one the platform code writes for the accepted combination, not one
  // assembled here.
  finir(QString::fromStdString(platform::texte_combinaison(*c)), true);
}

}  // namespace nerio::app
