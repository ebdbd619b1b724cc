#pragma once
// The settings page's "🧠 SERVICE IA" rows: the server (a preset or any
// address), the model (with the list the server gives), the key (masked,
// kept through the secret store), where each value comes from, and
// "Tester la connexion" with its verdict. Everything that waits on the
// network or the keyring runs in the background.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <string>
#include <vector>

#include "app/drawing/palette.h"
#include "core/settings.h"
#include "engine/connexion_ia.h"

namespace nerio {
class ServiceIa;
}

namespace nerio::app {

class SectionServiceIa : public QWidget {
  Q_OBJECT
 public:
  // Without `service` the rows show and store the settings, but nothing is
  // asked of a server and the key cannot be stored.
  SectionServiceIa(const Palette& couleurs, Settings& settings, ServiceIa* service,
                   QWidget* parent = nullptr);

  // The verdict as shown (for the window's own use of it).
  QString verdict() const { return verdict_->text(); }
  void tester_connexion();
  void rafraichir_modeles();

 signals:
  void verdict_montre(const QString& texte);  // each verdict, once shown
  void connexion_reussie();                   // after a verdict that a model answered
  void modeles_recus(int nombre);

 private:
  void _choisir_preset(int i);
  void _adresse_finie();
  void _modele_fini();
  void _cle_finie();
  void _charger_cle();
  void _montrer_verdict(const VerdictConnexion& v);
  void _montrer_modeles(const std::vector<std::string>& ids);
  QString _provenances() const;

  Palette couleurs_;
  Settings& settings_;
  ServiceIa* service_;
  QComboBox* preset_ = nullptr;
  QLineEdit* adresse_ = nullptr;
  QComboBox* modele_ = nullptr;
  QLineEdit* cle_ = nullptr;
  QLabel* provenance_ = nullptr;
  QLabel* etat_cle_ = nullptr;
  QPushButton* tester_ = nullptr;
  QLabel* verdict_ = nullptr;
  bool cle_modifiee_ = false;
  unsigned generation_cle_ = 0;  // a key read for an older state is not shown
};

}  // namespace nerio::app
