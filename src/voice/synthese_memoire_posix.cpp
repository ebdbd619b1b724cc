#include <exception>
#include <memory>
#include <string>

#include "voice/espeak_engine.h"
#include "voice/speech_output.h"
#include "voice/synthese_memoire.h"

namespace nerio {

namespace {

// Keeps what espeak-ng says instead of playing it.
class SortieMemoire final : public SortieAudio {
 public:
  explicit SortieMemoire(std::vector<std::int16_t>& e, int& f) : e_(e), f_(f) {}
  void ouvrir(int frequence) override { f_ = frequence; }
  void ecrire(std::span<const std::int16_t> echantillons) override {
    e_.insert(e_.end(), echantillons.begin(), echantillons.end());
  }
  void terminer() override {}
  void interrompre() noexcept override {}

 private:
  std::vector<std::int16_t>& e_;
  int& f_;
};

}  // namespace

std::vector<std::int16_t> synthetiser_en_memoire(std::string_view texte, std::string_view voix, double vitesse) {
  std::vector<std::int16_t> e;
  int frequence = 0;
  try {
    EspeakEngine moteur(std::make_unique<SortieMemoire>(e, frequence));
    if (voix.find('+') != std::string_view::npos)
      moteur.choisir_voix(std::string(voix));
    else
      _choisir_voix(moteur, voix);
    moteur.regler_vitesse(vitesse);
    moteur.regler_volume(1.0);
    moteur.dire(texte);
  } catch (const std::exception&) {
    return {};
  }
  return reechantillonner(e, frequence, 16000);
}

}  // namespace nerio
