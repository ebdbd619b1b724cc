#pragma once
// A reply of the AI service on its way to the window: the message's thread
// adds the pieces as they arrive; the UI thread takes the text so far and the
// sentences completed since it last looked. Telling the UI thread once per
// batch (not once per piece) keeps the event loop free however fast the
// pieces come.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/phrases.h"

namespace nerio::app {

class FluxReponse {
 public:
  // Background thread. True when the UI thread must be told (nothing was
  // pending): the caller then posts one call that ends in prendre().
  bool ajouter(std::string_view morceau) {
    std::lock_guard lock(mutex_);
    texte_.append(morceau);
    for (auto& p : decoupeur_.ajouter(morceau)) phrases_.push_back(std::move(p));
    if (signale_) return false;
    signale_ = true;
    return true;
  }

  struct Etat {
    std::string texte;                 // everything so far
    std::vector<std::string> phrases;  // completed since the last call, to be spoken
  };
  // UI thread.
  Etat prendre() {
    std::lock_guard lock(mutex_);
    signale_ = false;
    Etat e{texte_, std::move(phrases_)};
    phrases_.clear();
    return e;
  }
  // UI thread, once the reply is whole: the sentences still held, the last
  // unfinished one included.
  std::vector<std::string> terminer() {
    std::lock_guard lock(mutex_);
    termine_ = true;
    std::vector<std::string> reste = std::move(phrases_);
    phrases_.clear();
    for (auto& p : decoupeur_.terminer()) reste.push_back(std::move(p));
    return reste;
  }
  std::string texte() const {
    std::lock_guard lock(mutex_);
    return texte_;
  }
  bool termine() const {
    std::lock_guard lock(mutex_);
    return termine_;
  }

  // The UI thread's own bookkeeping; never touched elsewhere.
  std::optional<std::string> conversation;  // current when the message was sent
  std::uint64_t tour = 0;                   // the voice's tour of this reply, 0: none
  std::uint64_t place = 0;                  // kept for it in that conversation (0: at the end)
  std::uint64_t bulle = 0;                  // the feed entry shown, 0 until the first piece
  std::chrono::steady_clock::time_point dessinee{};
  bool redessin_prevu = false;

 private:
  mutable std::mutex mutex_;
  std::string texte_;
  DecoupeurPhrases decoupeur_;
  std::vector<std::string> phrases_;
  bool signale_ = false;
  bool termine_ = false;
};

}  // namespace nerio::app
