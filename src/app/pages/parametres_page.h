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
#include "app/feed/activite.h"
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
  Glissiere* slider = nullptr;
  QLabel* valeur = nullptr;

 protected:
  void resizeEvent(QResizeEvent*) override { placer_valeur(); }

 private:
  void placer_valeur();
};

// Slider position for a stored value: value x facteur, rounded, held in range.
int position_curseur(double valeur, double facteur, int min, int max);

class PageParametres : public Cadre {
  Q_OBJECT
 public:
  // `parler` queues a text for speech and returns at once.
  PageParametres(const Palette& couleurs, Settings& settings, std::function<void(const std::string&)> parler,
                 QWidget* parent = nullptr, ServiceIa* service_ia = nullptr);

  // Shows the language of a voice code ("Français" for an unknown one), as
  // when the setting changed elsewhere; writes nothing.
  void montrer_langue(const std::string& code);

  // Writes or removes the start-up files; on failure the box goes back to
  // its earlier state and the failure becomes a feed entry.
  void toggle_demarrage(bool actif);
  void tester_voix();
  // Scrolls the column so that the "🧠 SERVICE IA" section starts at the top.
  void montrer_section_ia();
  SectionServiceIa* section_ia() const { return section_ia_; }

  QCheckBox *var_voix = nullptr, *var_ecoute = nullptr, *var_sefa = nullptr, *var_dravo = nullptr,
            *var_github = nullptr, *var_verif = nullptr, *var_scan = nullptr, *var_scan_dem = nullptr,
            *var_notes = nullptr, *var_anim = nullptr, *var_neon = nullptr, *var_demarrage = nullptr,
            *var_progressive = nullptr;
  QComboBox* langue_var = nullptr;
  QSlider *scale_vol = nullptr, *scale_vit = nullptr, *scale_creat = nullptr;
  QPushButton* test_voix = nullptr;
  QScrollArea* canvas = nullptr;
  QWidget* colonne_param = nullptr;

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
  void ecrire_differe();

  QLabel* titre_ia_ = nullptr;
  SectionServiceIa* section_ia_ = nullptr;
  Palette couleurs_;
  std::map<std::string, Valeur> en_attente_;
  QTimer ecriture_;
  Settings& settings_;
  std::function<void(const std::string&)> parler_;
};

}  // namespace nerio::app
