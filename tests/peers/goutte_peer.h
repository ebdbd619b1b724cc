#pragma once
// A local peer on 127.0.0.1 that answers any GET or POST with status 200 and
// then a byte at a time, one every `pas`, without end: never silent for long,
// never done. What the total deadline of a client is for.
//
//   GouttePeer peer("data: {\"choices\":[{\"delta\":{\"content\":\"a\"}}]}\n\n", 20ms);
//   options.api_base = peer.base();
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "peers/chat_peer.h"  // ServeurHttpLocal

namespace nerio::peers {

class GouttePeer {
 public:
  // The body is `motif` repeated, given out byte by byte.
  explicit GouttePeer(std::string motif = " ", std::chrono::milliseconds pas = std::chrono::milliseconds(20),
                      std::string type = "application/json")
      : motif_(std::move(motif)), pas_(pas), type_(std::move(type)) {
    auto servir = [this](const httplib::Request&, httplib::Response& res) {
      ++requetes_;
      res.status = 200;
      res.set_chunked_content_provider(type_, [this](std::size_t position, httplib::DataSink& sink) {
        // Small steps, so a slow pace never holds up the peer's shutdown.
        const auto echeance = std::chrono::steady_clock::now() + pas_;
        while (!local_.arret && std::chrono::steady_clock::now() < echeance)
          std::this_thread::sleep_for(
              std::min<std::chrono::milliseconds>(pas_, std::chrono::milliseconds(5)));
        if (local_.arret) return false;
        const char octet = motif_[position % motif_.size()];
        return sink.write(&octet, 1);
      });
    };
    local_.serveur.Get(".*", servir);
    local_.serveur.Post(".*", servir);
    local_.demarrer("GouttePeer");
  }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(local_.port()); }
  int requetes() const { return requetes_; }

 private:
  std::string motif_;
  std::chrono::milliseconds pas_;
  std::string type_;
  std::atomic<int> requetes_{0};
  ServeurHttpLocal local_;  // last: stopped before the members above go away
};

}  // namespace nerio::peers
