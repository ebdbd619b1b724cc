#pragma once
// A local OpenAI-style speech service on 127.0.0.1 (POST /v1/audio/speech),
// as Piper's or Kokoro's servers answer: the JSON request is checked and a
// WAV clip comes back. It can also refuse, send garbage, or hold its answer
// until told to go on.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "peers/serveur_local.h"

namespace nerio::peers {

struct RequeteVoix {
  std::string autorisation;
  std::string modele, texte, nom, format;
  std::string probleme;  // empty when the request was acceptable
};

class VoixPeer {
 public:
  explicit VoixPeer(std::string wav, std::string cle = "") : wav_(std::move(wav)), cle_(std::move(cle)) {
    http_.serveur.Post("/v1/audio/speech",
                       [this](const httplib::Request& req, httplib::Response& rep) { traiter(req, rep); });
    http_.demarrer("VoixPeer");
  }
  ~VoixPeer() { liberer(); }
  VoixPeer(const VoixPeer&) = delete;
  VoixPeer& operator=(const VoixPeer&) = delete;

  std::string adresse() const { return "http://127.0.0.1:" + std::to_string(http_.port()) + "/v1"; }

  void repondre(int statut, std::string corps, std::string type = "application/json") {
    std::lock_guard lock(m_);
    statut_ = statut;
    corps_ = std::move(corps);
    type_ = std::move(type);
  }
  // Answers wait for liberer(); recu() says when one is waiting.
  void retenir() {
    std::lock_guard lock(m_);
    retenu_ = true;
  }
  void liberer() {
    std::lock_guard lock(m_);
    retenu_ = false;
    cv_.notify_all();
  }
  bool attendre_requete(std::size_t n, std::chrono::milliseconds max) {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, max, [&] { return requetes_.size() >= n; });
  }
  std::vector<RequeteVoix> requetes() const {
    std::lock_guard lock(m_);
    return requetes_;
  }

 private:
  void traiter(const httplib::Request& req, httplib::Response& rep) {
    RequeteVoix r;
    r.autorisation = req.get_header_value("Authorization");
    const auto j = nlohmann::json::parse(req.body, nullptr, false);
    if (!j.is_object() || !j.contains("input") || !j["input"].is_string()) {
      r.probleme = "pas de champ input";
    } else {
      r.texte = j["input"];
      r.modele = j.value("model", "");
      r.nom = j.value("voice", "");
      r.format = j.value("response_format", "");
      if (r.format != "wav") r.probleme = "format " + r.format;
    }
    std::unique_lock lock(m_);
    requetes_.push_back(r);
    cv_.notify_all();
    cv_.wait(lock, [&] { return !retenu_; });
    if (statut_ != 0) {
      rep.status = statut_;
      rep.set_content(corps_, type_);
      return;
    }
    if (!cle_.empty() && r.autorisation != "Bearer " + cle_) {
      rep.status = 401;
      rep.set_content(R"({"error":{"message":"Invalid API key"}})", "application/json");
      return;
    }
    if (!r.probleme.empty()) {
      rep.status = 400;
      rep.set_content(nlohmann::json{{"error", {{"message", r.probleme}}}}.dump(), "application/json");
      return;
    }
    rep.set_content(wav_, "audio/wav");
  }

  std::string wav_, cle_;
  mutable std::mutex m_;
  std::condition_variable cv_;
  std::vector<RequeteVoix> requetes_;
  bool retenu_ = false;
  int statut_ = 0;
  std::string corps_, type_;
  ServeurHttpLocal http_;  // last: stopped before the members above go away
};

}  // namespace nerio::peers
