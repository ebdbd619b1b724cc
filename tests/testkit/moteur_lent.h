#pragma once
// A stand-in synthesiser for the speech queue's tests: it notes each text it
// is asked to read and each one cut short, and reads for a long time (the
// text "court" at once), looking for a stop every millisecond as a real
// engine does between pieces of audio.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "voice/speech_engine.h"

namespace nerio::test {

struct Lectures {
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::string> commencees;
  std::vector<std::string> coupees;

  std::vector<std::string> lues() {
    std::lock_guard lock(m);
    return commencees;
  }
};

class MoteurLent : public SpeechEngine {
 public:
  explicit MoteurLent(std::shared_ptr<Lectures> l, std::chrono::milliseconds duree = std::chrono::seconds(5))
      : l_(std::move(l)), duree_(duree) {}
  std::vector<VoixInstallee> voix() override { return {}; }
  void choisir_voix(const std::string&) override {}
  void regler_vitesse(double) override {}
  void regler_volume(double) override {}
  void dire(std::string_view texte) override {
    {
      std::lock_guard lock(l_->m);
      l_->commencees.emplace_back(texte);
    }
    l_->cv.notify_all();
    const auto fin =
        std::chrono::steady_clock::now() + (texte == "court" ? std::chrono::milliseconds(0) : duree_);
    while (std::chrono::steady_clock::now() < fin) {
      if (coupe()) {
        std::lock_guard lock(l_->m);
        l_->coupees.emplace_back(texte);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  void arreter() override {}

 private:
  std::shared_ptr<Lectures> l_;
  std::chrono::milliseconds duree_;
};

}  // namespace nerio::test
