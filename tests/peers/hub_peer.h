#pragma once
// A local model hub on 127.0.0.1: GET /<owner>/<model>/resolve/main/<file>
// answers with the files it was given, in pieces, optionally slowly, and
// counts what it sent. Any other path is the hub's 404.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "peers/serveur_local.h"

namespace nerio::peers {

class HubPeer {
 public:
  // `fichiers`: the path after the host ("openai/whisper-tiny/resolve/main/config.json") to its bytes.
  explicit HubPeer(std::map<std::string, std::shared_ptr<const std::string>> fichiers)
      : fichiers_(std::move(fichiers)) {
    http_.serveur.Get(R"(/(.+))", [this](const httplib::Request& req, httplib::Response& rep) {
      const auto it = fichiers_.find(req.matches[1].str());
      if (it == fichiers_.end()) {
        rep.status = 404;
        rep.set_content("Entry not found", "text/plain");
        return;
      }
      auto octets = it->second;
      rep.set_content_provider(octets->size(), "application/octet-stream",
                               [this, octets](std::size_t debut, std::size_t n, httplib::DataSink& sink) {
                                 if (arret_) return false;
                                 const std::size_t morceau = std::min<std::size_t>(n, 256 * 1024);
                                 if (lent_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                 envoyes_ += morceau;
                                 return sink.write(octets->data() + debut, morceau);
                               });
    });
    http_.demarrer("HubPeer");
  }
  ~HubPeer() { arret_ = true; }
  HubPeer(const HubPeer&) = delete;
  HubPeer& operator=(const HubPeer&) = delete;

  std::string adresse() const { return "http://127.0.0.1:" + std::to_string(http_.port()); }
  // 256 KiB every 20 ms: a download that lasts long enough to be stopped.
  void ralentir() { lent_ = true; }
  std::uint64_t envoyes() const { return envoyes_; }

 private:
  std::map<std::string, std::shared_ptr<const std::string>> fichiers_;
  std::atomic<bool> lent_{false};
  std::atomic<bool> arret_{false};
  std::atomic<std::uint64_t> envoyes_{0};
  ServeurHttpLocal http_;  // last: stopped before the members above go away
};

}  // namespace nerio::peers
