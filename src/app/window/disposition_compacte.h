#pragma once
// The window below its full size (1250 x 780): the sidebar folds into its
// icons and the dashboard into a drawer opened from a button at the top
// right, so every control stays whole and reachable on a small or scaled
// screen. At full size nothing changes.
#include <QObject>
#include <QPointer>

class QHBoxLayout;
class QScrollArea;
class QWidget;

namespace nerio::app {

class BoutonPlat;
class Dashboard;
class Sidebar;

inline constexpr int LARGEUR_PLEINE = 1250;
inline constexpr int HAUTEUR_PLEINE = 780;

class DispositionCompacte : public QObject {
  Q_OBJECT
 public:
  // `colonnes` holds the sidebar, the centre and `dashboard` in that order.
  DispositionCompacte(QWidget* fenetre, Sidebar* sidebar, QWidget* dashboard, Dashboard* tableau,
                      QHBoxLayout* colonnes);

  bool compacte() const { return compact_; }
  bool tiroir_ouvert() const;
  void ouvrir_tiroir(bool ouvert);

 protected:
  bool eventFilter(QObject* objet, QEvent* e) override;

 private:
  void appliquer();
  void placer_flottants();

  QWidget* fenetre_;
  Sidebar* sidebar_;
  QWidget* dashboard_;
  QHBoxLayout* colonnes_;
  QScrollArea* tiroir_;
  BoutonPlat* bouton_;
  bool compact_ = false;
};

}  // namespace nerio::app
