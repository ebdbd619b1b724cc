#pragma once
// The settings page: switches, sliders and the language choice, each written
// through the settings record the moment it changes; the voice test; and the
// start-at-logon switch, whose state is the start-up file itself.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <functional>
#include <map>
#include <string>

#include "app/drawing/palette.h"
#include "app/drawing/widgets.h"
#include "app/model/activite.h"
#include "app/pages/voix_section.h"
#include "core/settings.h"

namespace nerio {
class ServiceIa;
}

namespace nerio::app {

class SectionServiceIa;

inline constexpr int LARGEUR_CURSEUR = 300;
// While a knob is dragged, the file is written at most this often.
inline constexpr std::chrono::milliseconds DELAI_GLISSEMENT{150};

inline const QString TEXTE_TEST_VOIX =
    QStringLiteral("Bonjour ! Hello! Hola! Hallo! Cześć! Ciao! Je suis Neria.");

// A box without text, painted in the page's colours: `dark_card` box, `green`
// check mark.
class CaseParametre : public QCheckBox {
  Q_OBJECT
 public:
  CaseParametre(QColor boite, QColor coche, QColor fond, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {18, 18}; }
  QSize minimumSizeHint() const override { return sizeHint(); }
  QColor boite() const { return boite_; }
  QColor coche() const { return coche_; }
  QColor bord() const { return bord_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

 private:
  QColor boite_, coche_, fond_, bord_;
};

// A slider the mouse wheel never moves: over a scrolled page the wheel is
// for scrolling, and goes to the page.
class Glissiere : public QSlider {
  Q_OBJECT
 public:
  explicit Glissiere(QWidget* parent = nullptr) : QSlider(Qt::Horizontal, parent) {}
  QRect poignee() const;  // the knob, in the slider's coordinates

 protected:
  void wheelEvent(QWheelEvent* e) override;
};

// The same for the language box, which the wheel would move from item to item.
class ChoixSansMolette : public QComboBox {
  Q_OBJECT
 protected:
  void wheelEvent(QWheelEvent* e) override;
};

// A horizontal slider with its current value shown above its knob.
class CurseurParametre : public QWidget {
  Q_OBJECT
 public:
  CurseurParametre(int min, int max, QColor texte, QColor fond, QWidget* parent = nullptr);
  Glissiere* slider() const { return slider_; }
  QLabel* valeur() const { return valeur_; }

 protected:
  void resizeEvent(QResizeEvent*) override { placer_valeur(); }

 private:
  void placer_valeur();
  Glissiere* slider_ = nullptr;
  QLabel* valeur_ = nullptr;
};

// Slider position for a stored value: value x facteur, rounded, held in range.
int position_curseur(double valeur, double facteur, int min, int max);

class PageParametres : public Cadre {
  Q_OBJECT
 public:
  // `parler` queues a text for speech and returns at once.
  PageParametres(const Palette& couleurs, Settings& settings, std::function<void(const std::string&)> parler,
                 QWidget* parent = nullptr, ServiceIa* service_ia = nullptr, ServicesVoix voix = {});

  // Shows the language of a voice code ("Français" for an unknown one), as
  // when the setting changed elsewhere; writes nothing.
  void montrer_langue(const std::string& code);

  // Writes or removes the start-up files; on failure the box goes back to
  // its earlier state and the failure becomes a feed entry.
  void toggle_demarrage(bool actif);
  void tester_voix();
  // Writes a slider's value still waiting for its pause; also done when the
  // event loop ends.
  void ecrire_differe();
  // The "🧠 IA" section's line naming the model that answers, read again
  // (the window calls it when ia_modele or ia_adresse changes).
  void montrer_modele_ia();
  QLabel* modele_ia() const { return modele_ia_; }
  // Scrolls the column so that the "🧠 SERVICE IA" section starts at the top.
  void montrer_section_ia();
  SectionServiceIa* section_ia() const { return section_ia_; }
  SectionVoix* section_voix() const { return section_voix_; }
  // Scrolls the column so that the "🎙️ VOIX" section starts at the top.
  void montrer_section_voix();

  QCheckBox* var_voix() const { return var_voix_; }
  QCheckBox* var_ecoute() const { return var_ecoute_; }
  QCheckBox* var_sefa() const { return var_sefa_; }
  QCheckBox* var_dravo() const { return var_dravo_; }
  QCheckBox* var_github() const { return var_github_; }
  QCheckBox* var_verif() const { return var_verif_; }
  QCheckBox* var_scan() const { return var_scan_; }
  QCheckBox* var_scan_dem() const { return var_scan_dem_; }
  QCheckBox* var_notes() const { return var_notes_; }
  QCheckBox* var_anim() const { return var_anim_; }
  QCheckBox* var_neon() const { return var_neon_; }
  QCheckBox* var_demarrage() const { return var_demarrage_; }
  QCheckBox* var_progressive() const { return var_progressive_; }
  QComboBox* langue_var() const { return langue_var_; }
  QSlider* scale_vol() const { return scale_vol_; }
  QSlider* scale_vit() const { return scale_vit_; }
  QSlider* scale_creat() const { return scale_creat_; }
  QPushButton* test_voix() const { return test_voix_; }
  QScrollArea* canvas() const { return canvas_; }
  QWidget* colonne_param() const { return colonne_param_; }

 signals:
  void activite(const QString& emoji, const QString& titre, const QString& texte, Statut statut);

 private:
  QLabel* _section(QVBoxLayout* parent, const QString& titre);
  QCheckBox* _toggle(QVBoxLayout* parent, const QString& label, bool initial,
                     std::function<void(bool)> action);
  QCheckBox* _toggle_config(QVBoxLayout* parent, const QString& label, Reglage<bool> r);
  QSlider* _curseur(QVBoxLayout* parent, const QString& legende, int min, int max, int initial,
                    std::function<void(int)> action);
  void _info(QVBoxLayout* parent, const QString& texte);
  void modifier_config(const std::string& cle, Valeur valeur);
  // A slider's value waits here while it is dragged: one write of the file
  // per pause instead of one per pixel, and always the last value.
  void differer_config(const std::string& cle, Valeur valeur, bool glisse);

  QLabel* titre_ia_ = nullptr;
  SectionServiceIa* section_ia_ = nullptr;
  QLabel* titre_voix_ = nullptr;
  SectionVoix* section_voix_ = nullptr;
  Palette couleurs_;
  std::map<std::string, Valeur> en_attente_;
  QTimer ecriture_;
  Settings& settings_;
  std::function<void(const std::string&)> parler_;
  ServiceIa* service_ia_ = nullptr;
  QLabel* modele_ia_ = nullptr;
  QCheckBox* var_voix_ = nullptr;
  QCheckBox* var_ecoute_ = nullptr;
  QCheckBox* var_sefa_ = nullptr;
  QCheckBox* var_dravo_ = nullptr;
  QCheckBox* var_github_ = nullptr;
  QCheckBox* var_verif_ = nullptr;
  QCheckBox* var_scan_ = nullptr;
  QCheckBox* var_scan_dem_ = nullptr;
  QCheckBox* var_notes_ = nullptr;
  QCheckBox* var_anim_ = nullptr;
  QCheckBox* var_neon_ = nullptr;
  QCheckBox* var_demarrage_ = nullptr;
  QCheckBox* var_progressive_ = nullptr;
  QComboBox* langue_var_ = nullptr;
  QSlider* scale_vol_ = nullptr;
  QSlider* scale_vit_ = nullptr;
  QSlider* scale_creat_ = nullptr;
  QPushButton* test_voix_ = nullptr;
  QScrollArea* canvas_ = nullptr;
  QWidget* colonne_param_ = nullptr;
};

}  // namespace nerio::app
