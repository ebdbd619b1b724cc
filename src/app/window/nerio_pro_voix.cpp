// Hands-free use: the voice silenced (Escape, the ⏹ button, the global key,
// "stop"), the global key held to talk, and the tray.
#include <QApplication>
#include <QCloseEvent>
#include <QShortcut>

#include "app/drawing/widgets.h"
#include "app/pages/champ_raccourci.h"
#include "app/window/nerio_pro.h"
#include "app/systeme/ui_post.h"
#include "core/console.h"
#include "core/text.h"

namespace nerio {

using namespace app;

namespace {

// Shorter than this, the key was tapped: listening goes on after it is let
// go, until the end of the phrase.
constexpr auto APPUI_COURT = std::chrono::milliseconds(400);

}  // namespace

void NerioPro::_preparer_commandes_voix() {
  auto* echap = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  echap->setObjectName(QStringLiteral("raccourci_echap"));
  echap->setContext(Qt::WindowShortcut);
  connect(echap, &QShortcut::activated, this, &NerioPro::arreter_voix);

  // Beside the orb, in its top right corner.
  auto* arret = new BoutonPlat(
      QStringLiteral("⏹"),
      StyleBouton{Palette::button_bg, Palette::pure_white, Palette::button_pressed, Palette::pure_white,
                  police(12, true), QMargins(8, 4, 8, 4), Palette::card_outline},
      tableau_->canvas());
  arret->setObjectName(QStringLiteral("arret_voix"));
  arret->setToolTip(QStringLiteral("Arrêter la voix (Échap)"));
  arret->setAccessibleName(QStringLiteral("Arrêter la voix"));
  arret->setCursor(Qt::PointingHandCursor);
  arret->resize(arret->sizeHint());
  arret->move(tableau_->canvas()->width() - arret->width() - 8, 8);
  connect(arret, &QAbstractButton::clicked, this, &NerioPro::arreter_voix);

  zone_ = new ZoneNotification(this);
  connect(zone_, &ZoneNotification::afficher_masquer, this, &NerioPro::basculer_fenetre);
  connect(zone_, &ZoneNotification::parler, this, &NerioPro::demarrer_ecoute_vocale);
  connect(zone_, &ZoneNotification::arreter_voix, this, &NerioPro::arreter_voix);
  connect(zone_, &ZoneNotification::quitter, this, &NerioPro::quitter);
  if (isWindow()) zone_->montrer();

  if (services_.raccourci) {
    QPointer<NerioPro> fenetre(this);
    raccourci_ = services_.raccourci([fenetre](bool enfonce) {
      post_to_ui(fenetre,
                 [fenetre, enfonce] { enfonce ? fenetre->micro_appuye() : fenetre->micro_relache(); });
    });
  }
  _appliquer_raccourci();
  connect(reglages_, &SignalReglages::change, this, [this](const QString& cle) {
    if (cle == QStringLiteral("raccourci_micro")) _appliquer_raccourci();
  });
}

void NerioPro::_appliquer_raccourci() {
  const std::string texte = settings().raccourci_micro();
  const auto combinaison = platform::lire_combinaison(texte);
  if (text::sans_blancs(texte).empty()) {
    statut_raccourci_ = {platform::EtatRaccourci::aucun, {}};
  } else if (!combinaison) {
    statut_raccourci_ = {platform::EtatRaccourci::indisponible,
                         "« " + texte + " » n'est pas une combinaison connue (par exemple Ctrl+Alt+Espace)."};
  } else if (!raccourci_) {
    statut_raccourci_ = {platform::EtatRaccourci::indisponible,
                         "Ce programme n'a pas de raccourci global dans cette session."};
  } else {
    statut_raccourci_ = raccourci_->enregistrer(combinaison);
  }
  if (raccourci_ && !combinaison) raccourci_->enregistrer(std::nullopt);
  if (raccourci_ && (statut_raccourci_.etat == platform::EtatRaccourci::pris ||
                     statut_raccourci_.etat == platform::EtatRaccourci::indisponible))
    console_ligne("⌨️ Raccourci pour parler: " + statut_raccourci_.raison);
  if (page_param_ != nullptr) {
    if (auto* champ = page_param_->findChild<ChampRaccourci*>(QStringLiteral("champ_raccourci")))
      champ->montrer_statut(statut_raccourci_);
  }
}

void NerioPro::_relier_page_parametres() {
  auto* champ = page_param_->findChild<ChampRaccourci*>(QStringLiteral("champ_raccourci"));
  if (champ == nullptr) return;
  champ->montrer_statut(statut_raccourci_);
  // While a key is recorded the global one is let go, or it would never
  // reach the field; the setting's change (or none) takes it again.
  connect(champ, &ChampRaccourci::enregistrement, this, [this](bool actif) {
    if (!raccourci_) return;
    if (actif) {
      raccourci_->enregistrer(std::nullopt);
    } else {
      _appliquer_raccourci();
    }
  });
}

void NerioPro::arreter_voix() {
  if (!services_.arreter_voix) return;
  try {
    services_.arreter_voix();
  } catch (const std::exception& e) {
    console_ligne(std::string("❌ Voix: ") + e.what());
  }
}

void NerioPro::micro_appuye() {
  appui_micro_ = std::chrono::steady_clock::now();
  ecoute_par_touche_ = true;
  demarrer_ecoute_vocale();  // silences the voice; nothing more when a recording already runs
  ecoute_par_touche_ = false;
}

void NerioPro::micro_relache() {
  if (!session_.micro_en_cours()) return;
  if (std::chrono::steady_clock::now() - appui_micro_ < APPUI_COURT) {
    // A tap: the recording ends with the phrase.
    if (services_.finir_avec_la_phrase) services_.finir_avec_la_phrase();
    return;
  }
  if (services_.finir_ecoute) services_.finir_ecoute();
}

void NerioPro::basculer_fenetre() {
  if (isVisible() && !isMinimized()) {
    hide();
    return;
  }
  montrer_devant();
}

void NerioPro::montrer_devant() {
  // Out of the tray or the task bar, as it was (maximised stays maximised).
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void NerioPro::quitter() {
  quitter_ = true;
  // The session may end the process before the event loop runs again.
  if (page_param_ != nullptr) page_param_->ecrire_differe();
  close();
  QApplication::quit();
}

void NerioPro::closeEvent(QCloseEvent* e) {
  // Kept in the tray only where there is one to come back from.
  if (!quitter_ && settings().fermer_dans_la_zone() && ZoneNotification::disponible()) {
    e->ignore();
    hide();
    return;
  }
  QWidget::closeEvent(e);
}

}  // namespace nerio
