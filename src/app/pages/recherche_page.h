#pragma once
// The code search page: a term, a button, and the report of the search.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <functional>
#include <string>

#include "app/drawing/palette.h"
#include "app/drawing/widgets.h"

namespace nerio::app {

class PageRecherche : public Cadre {
  Q_OBJECT
 public:
  // `chercher` runs on a background thread and returns the finished report.
  using Chercher = std::function<std::string(const std::string&)>;
  PageRecherche(const Palette& couleurs, Chercher chercher, QWidget* parent = nullptr);

  // Starts one search of the trimmed term; a blank term starts nothing.
  void lancer_recherche();

  // Off, a search says so instead of calling GitHub.
  void set_active(bool active);

  QLineEdit* rech_entry() const { return rech_entry_; }
  QLabel* rech_result() const { return rech_result_; }
  QPushButton* rech_button() const { return rech_button_; }
  QScrollArea* defilement() const { return defilement_; }

 private:
  Chercher chercher_;
  bool active_ = true;
  QLineEdit* rech_entry_ = nullptr;
  QLabel* rech_result_ = nullptr;
  QPushButton* rech_button_ = nullptr;
  QScrollArea* defilement_ = nullptr;
};

inline constexpr const char* TEXTE_RECHERCHE_COUPEE =
    "🔌 La recherche GitHub est désactivée (Paramètres → GitHub ON/OFF).";
inline constexpr int COUPE_RAPPORT = 500;    // characters of the report shown
inline constexpr int LARGEUR_RAPPORT = 800;  // the report wraps here, or narrower

}  // namespace nerio::app
