#pragma once
// The left column: logo, sign-in button, the nine menu rows, the recent
// conversations and the status box.
#include <QImage>
#include <QLabel>
#include <QString>
#include <array>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "app/drawing/palette.h"
#include "app/drawing/widgets.h"

namespace nerio::app {

struct EntreeMenu {
  const char* emoji;
  const char* label;
  const char* page;
};

inline constexpr std::array<EntreeMenu, 9> MENU{{
    {"🏠", "Accueil", "accueil"},
    {"💬", "Nouvelle conversation", "conversations"},
    {"⌨", "Mes recherches de code", "recherche"},
    {"🍽️", "Restaurants", "restaurants"},
    {"⚙️", "Automatisation", "automatisation"},
    {"🎥", "Vidéos", "videos"},
    {"📝", "Notes", "notes"},
    {"🔒", "Sécurité", "securite"},
    {"⚙️", "Paramètres", "parametres"},
}};

inline constexpr int LARGEUR_SIDEBAR = 235;
// Folded into its icons, on screens smaller than the window's minimum.
inline constexpr int LARGEUR_SIDEBAR_COMPACTE = 72;

class Sidebar : public Cadre {
  Q_OBJECT
 public:
  // `photo_google`: the sign-in button's picture, or nothing for its text.
  Sidebar(const Palette& couleurs, const std::optional<QImage>& photo_google, QWidget* parent = nullptr);

  // Highlights the row of `page` (if it has one) and resets all others.
  void surligner(const QString& page);
  // One button per (id, text), in order, replacing the previous ones.
  void afficher_historique(const std::vector<std::pair<QString, QString>>& boutons);

  // Only the icons: each row's emoji with its label as tool-tip, a small
  // sign-in button; the motto, the history and the status box are hidden.
  void compacter(bool compact);
  bool compacte() const { return compact_; }

  BoutonPlat* google_button() const { return google_button_; }
  Cadre* historique_sidebar() const { return historique_sidebar_; }
  const std::map<QString, std::pair<Cadre*, QLabel*>>& menu_labels() const { return menu_labels_; }

 signals:
  void page_demandee(const QString& page);
  void conversation_demandee(const QString& id);
  void connexion_demandee();

 protected:
  // The menu rows get their common size when first polished, just before
  // the first layout: measuring them needs the fonts, which are still
  // loading on another thread while the window is built.
  bool event(QEvent* e) override;

 private:
  const Palette& couleurs_;
  std::vector<QLabel*> rangs_;
  bool rangs_ajustes_ = false;
  BoutonPlat* google_button_ = nullptr;
  BoutonPlat* google_compact_ = nullptr;
  std::vector<QWidget*> etendus_;  // shown only at full width
  std::vector<std::pair<QString, QString>> textes_;  // per row: full text, emoji
  bool compact_ = false;
  Cadre* historique_sidebar_ = nullptr;
  std::map<QString, std::pair<Cadre*, QLabel*>> menu_labels_;
};

}  // namespace nerio::app
