#pragma once
// A chat-completions answer read while it arrives: either a stream of events
// ("data:" lines holding choices[0].delta.content, ended by "data: [DONE]")
// or, from a server that does not stream, one whole JSON document.
#include <functional>
#include <string>
#include <string_view>

#include "net/sse.h"

namespace nerio {

// Receives each piece of the answer's text as it arrives.
using EcouteurIa = std::function<void(std::string_view morceau)>;

class LectureFlux {
 public:
  explicit LectureFlux(const EcouteurIa* ecouteur) : ecouteur_(ecouteur) {}

  // Takes the next bytes of a 200 answer's body. False: stop reading, either
  // because the stream is over or because it cannot be read (probleme()).
  bool lire(std::string_view morceau);

  bool json_entier() const { return mode_ == Mode::Json; }  // read the body as a whole instead
  bool a_contenu() const { return !texte_.empty(); }
  // "[DONE]" came, or the service gave its reason for ending.
  bool fini() const { return fin_ || raison_fin_; }
  const std::string& texte() const { return texte_; }  // the pieces so far, joined
  const std::string& probleme() const { return probleme_; }

 private:
  bool _evenement(const std::string& donnees);

  enum class Mode { Inconnu, Flux, Json };
  const EcouteurIa* ecouteur_;
  Mode mode_ = Mode::Inconnu;
  net::LecteurSse sse_;
  std::string blancs_;  // blank pieces before the mode is known: part of the stream's first line
  std::string texte_;
  std::string probleme_;
  bool fin_ = false;
  bool raison_fin_ = false;
};

}  // namespace nerio
