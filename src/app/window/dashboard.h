#pragma once
// The right-hand panel: clock and date, status line with the quick language
// box, the orb, the shortcut to the chat and the two agent cards.
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QString>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/drawing/orb_canvas.h"
#include "app/drawing/palette.h"
#include "app/drawing/widgets.h"

namespace nerio::app {

inline constexpr int LARGEUR_DASHBOARD = 445;
inline constexpr double OPACITE_AGENT_COUPE = 0.35;  // a switched-off agent's card

struct Agent {
  const char* fichier;
  const char* symbole;
  const char* nom;
  const char* role;
  const char* page;
  const char* reglage;  // the boolean setting that switches the agent on
};

inline constexpr Agent AGENTS[] = {
    {"sefa.png", "🎬", "Sefa", "Vidéo", "videos", "sefa_actif"},
    {"dravo.png", "⌨", "Dravo", "Code", "recherche", "dravo_actif"},
};

class Dashboard : public QWidget {
  Q_OBJECT
 public:
  // `langue`: the voice code the quick box starts on; `cache_dir`: where the
  // scaled pictures are kept between runs (empty: nowhere).
  Dashboard(const Palette& couleurs, const std::filesystem::path& images_dir, const std::string& langue,
            const std::filesystem::path& cache_dir = {}, QWidget* parent = nullptr);

  // One refresh: clock and date always, the orb only when `accueil`.
  void rafraichir(bool accueil, bool neon, bool listening);
  void set_status(const QString& texte, QColor couleur);
  // The date's names in French or, by default, in the C library's English.
  void set_dates_francaises(bool oui) { dates_francaises_ = oui; }
  // Shows the language of a voice code ("Français" for an unknown one); writes nothing.
  void montrer_langue(const std::string& code);
  // An agent switched off keeps its card, greyed out, and its "Ouvrir" does nothing.
  // `reglage` is the agent's setting key; an unknown key changes nothing.
  void set_agent_actif(const std::string& reglage, bool actif);
  QString quick_langue_var() const { return quick_langue_->currentText(); }
  const std::optional<QImage>& portrait() const { return portrait_; }

  QLabel* heure_label() const { return heure_label_; }
  QLabel* date_label() const { return date_label_; }
  QLabel* status_label() const { return status_label_; }
  QComboBox* quick_langue() const { return quick_langue_; }
  OrbeCanvas* canvas() const { return canvas_; }
  BoutonPlat* parler_button() const { return parler_button_; }
  const std::vector<QImage>& agent_photos() const { return agent_photos_; }

 signals:
  void focus_chat_demande();
  void page_demandee(const QString& page);
  void langue_choisie();

 private:
  QWidget* carte_agent(const Agent& agent);
  void charger_portrait();

  const Palette& couleurs_;
  std::filesystem::path images_dir_;
  std::filesystem::path cache_dir_;
  std::optional<QImage> portrait_;
  bool dates_francaises_ = false;
  QLabel* heure_label_ = nullptr;
  QLabel* date_label_ = nullptr;
  QLabel* status_label_ = nullptr;
  QComboBox* quick_langue_ = nullptr;
  OrbeCanvas* canvas_ = nullptr;
  BoutonPlat* parler_button_ = nullptr;
  std::vector<QImage> agent_photos_;
};

}  // namespace nerio::app
