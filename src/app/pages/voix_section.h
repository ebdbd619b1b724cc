#pragma once
// The settings page's "🎙️ VOIX" rows: who recognises speech (Google, an
// OpenAI-style transcription service, the built-in engine), the service's
// address, model and key (masked, kept through the secret store), and
// "Tester", which sends a synthesised French phrase and shows the verdict.
// Everything that waits on the network, the keyring or the synthesiser runs
// in the background.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "app/drawing/palette.h"
#include "core/settings.h"

namespace nerio {
class CleIa;
}

namespace nerio::app {

struct ServicesVoix {
  CleIa* cle_reconnaissance = nullptr;  // nullptr: the key cannot be stored
  // The test phrase at 16 kHz; empty when nothing can synthesise it.
  std::function<std::vector<std::int16_t>()> phrase_de_test;
  // Where the built-in models are kept; empty: they cannot be downloaded.
  std::filesystem::path dossier_modeles;
  std::string hub;  // empty: adresse_hub()
};

// The choices of "Reconnaissance", in the order of MODES_RECONNAISSANCE.
inline const QString LIBELLES_RECONNAISSANCE[] = {
    QStringLiteral("Google (par défaut)"),
    QStringLiteral("Service de transcription (type OpenAI)"),
    QStringLiteral("Intégrée, hors ligne (Whisper)"),
};

class SectionVoix : public QWidget {
  Q_OBJECT
 public:
  SectionVoix(const Palette& couleurs, Settings& settings, ServicesVoix services, QWidget* parent = nullptr);

  QString verdict() const { return verdict_->text(); }
  void tester();
  // The model chosen in "Modèle intégré", from the hub, in the background.
  void telecharger();
  void annuler_telechargement();
  // Takes this file as the built-in model.
  void choisir_fichier(const QString& chemin);
  bool telechargement_en_cours() const { return annule_ != nullptr; }

 signals:
  void verdict_montre(const QString& texte);
  // A download started, went on, ended: for the feed's card.
  void telechargement_commence(const QString& texte);
  void telechargement_progresse(const QString& texte);
  void telechargement_termine(bool reussi, const QString& texte);

 private:
  void _choisir_mode(int i);
  void _choisir_preset(int i);
  void _adresse_finie();
  void _modele_fini();
  void _cle_finie();
  void _montrer_mode();
  void _choisir_modele_integre(int i);
  void _montrer_modele();

  Palette couleurs_;
  Settings& settings_;
  ServicesVoix services_;
  QComboBox* mode_ = nullptr;
  QComboBox* preset_ = nullptr;
  QLineEdit* adresse_ = nullptr;
  QLineEdit* modele_ = nullptr;
  QLineEdit* cle_ = nullptr;
  QLabel* etat_cle_ = nullptr;
  QPushButton* tester_ = nullptr;
  QLabel* verdict_ = nullptr;
  QComboBox* integre_ = nullptr;
  QLabel* info_modele_ = nullptr;
  QPushButton* telecharger_ = nullptr;
  QPushButton* annuler_ = nullptr;
  QPushButton* fichier_ = nullptr;
  QProgressBar* progres_ = nullptr;
  std::vector<QWidget*> rangs_service_, rangs_integree_;
  std::shared_ptr<std::atomic<bool>> annule_;  // set while a download runs
  bool cle_modifiee_ = false;
};

}  // namespace nerio::app
