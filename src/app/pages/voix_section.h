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
#include <QPushButton>
#include <QWidget>
#include <cstdint>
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

 signals:
  void verdict_montre(const QString& texte);

 private:
  void _choisir_mode(int i);
  void _choisir_preset(int i);
  void _adresse_finie();
  void _modele_fini();
  void _cle_finie();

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
  bool cle_modifiee_ = false;
};

}  // namespace nerio::app
