#pragma once
// Neria's icon in the system tray and its menu: show or hide the window,
// talk, silence the voice, quit. The menu exists even where the desktop has
// no tray (the icon then never shows), so its actions are the same wherever
// they are reached from.
#include <QMenu>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

namespace nerio::app {

class ZoneNotification : public QObject {
  Q_OBJECT
 public:
  explicit ZoneNotification(QObject* parent = nullptr);
  ~ZoneNotification() override;

  // Whether this desktop has a tray to put the icon in.
  static bool disponible();
  // Why the tray setting cannot apply here, in French.
  static QString raison_absence();
  // Shows the icon when the desktop has a tray; false otherwise.
  bool montrer();
  QMenu* menu() const { return menu_; }
  // A message beside the icon (a reminder while the window is hidden);
  // false when no icon shows.
  bool notifier(const QString& titre, const QString& texte);

 signals:
  void afficher_masquer();
  void parler();
  void arreter_voix();
  void quitter();

 private:
  QMenu* menu_;
  QSystemTrayIcon* icone_ = nullptr;
};

}  // namespace nerio::app
