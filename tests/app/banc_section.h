#pragma once
// A window over scratch folders for the tests of one settings section: no
// keyring and no display name, so a key goes to the owner-only file, and the
// section's fields reached by name, changed as a person would.
#include <QComboBox>
#include <QLineEdit>
#include <memory>
#include <string>

#include "fenetre.h"
#include "testkit/env.h"

namespace nerio::test {

struct BacSection {
  Bac bac;
  VariableEnv bus{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (bac.dir / "pas-de-bus").string()};
  VariableEnv affichage{"DISPLAY", nullptr};
  std::unique_ptr<NerioPro> w;

  BacSection() = default;
  BacSection(const BacSection&) = delete;
  BacSection& operator=(const BacSection&) = delete;
  virtual ~BacSection() = default;

  // The section's own widget, where its fields are looked for.
  virtual QWidget* zone() = 0;

  void ouvrir(ServicesNerio s) {
    w = bac.fenetre(std::move(s));
    w->resize(1250, 780);
  }
  template <class T>
  T* champ(const char* nom) {
    return enfant<T>(zone(), nom);
  }
  void choisir(const char* nom_combo, int i) {
    auto* c = champ<QComboBox>(nom_combo);
    c->setCurrentIndex(i);
    emit c->activated(i);
  }
  void saisir(const char* nom, const std::string& t) {
    auto* e = champ<QLineEdit>(nom);
    e->setText(s(t));
    emit e->editingFinished();
  }
};

// Pictures for review when NERIA_CAPTURES names a folder.
inline void capturer(QWidget* w, const QString& nom) {
  const QByteArray dossier = qgetenv("NERIA_CAPTURES");
  if (dossier.isEmpty()) return;
  w->grab().save(QString::fromUtf8(dossier) + QStringLiteral("/") + nom + QStringLiteral(".png"));
}

}  // namespace nerio::test
