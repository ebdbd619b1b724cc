#pragma once
// A local OpenAI-style audio transcription service on 127.0.0.1
// (POST /v1/audio/transcriptions). It checks what a real client must send —
// a multipart form with a mono 16-bit 16 kHz WAV of plausible speech, the
// model, the language, the key when it asks for one — and answers like
// whisper.cpp's server or speaches: {"text": " ..."} with a leading blank and
// capitals, or an OpenAI-style error.
#include <httplib.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "peers/corps_geant.h"

#include "peers/serveur_local.h"

namespace nerio::peers {

struct RequeteTranscription {
  std::string autorisation;  // the Authorization header as sent
  std::string modele;
  std::string langue;
  std::string format;
  std::string type_fichier;
  int frequence = 0;
  int canaux = 0;
  int bits = 0;
  std::size_t echantillons = 0;
  double rms = 0;
  std::string probleme;  // empty when the request was acceptable
};

class TranscriptionPeer {
 public:
  // An empty `cle`: the service asks for none, as local servers do.
  explicit TranscriptionPeer(std::string texte = " Quelle heure est-il ?", std::string cle = "")
      : texte_(std::move(texte)), cle_(std::move(cle)) {
    http_.serveur.Post("/v1/audio/transcriptions",
                       [this](const httplib::Request& req, httplib::Response& rep) { traiter(req, rep); });
    http_.demarrer("TranscriptionPeer");
  }
  ~TranscriptionPeer() { arret_ = true; }
  TranscriptionPeer(const TranscriptionPeer&) = delete;
  TranscriptionPeer& operator=(const TranscriptionPeer&) = delete;

  std::string adresse() const { return "http://127.0.0.1:" + std::to_string(http_.port()) + "/v1"; }

  void attendre_langue(std::string langue) {
    std::lock_guard lock(mutex_);
    langue_ = std::move(langue);
  }
  void repondre(int statut, std::string corps, std::string type = "application/json") {
    std::lock_guard lock(mutex_);
    statut_force_ = statut;
    corps_force_ = std::move(corps);
    type_force_ = std::move(type);
  }
  void repondre_geant(std::uint64_t taille) {
    std::lock_guard lock(mutex_);
    geant_ = CorpsGeant{R"({"text":")", "a", R"("})", taille};
  }
  const CompteurEnvoi& envoi_geant() const { return *envoi_geant_; }
  void retarder(std::chrono::milliseconds delai) {
    std::lock_guard lock(mutex_);
    delai_ = delai;
  }
  std::vector<RequeteTranscription> requetes() const {
    std::lock_guard lock(mutex_);
    return requetes_;
  }

 private:
  static void erreur_openai(httplib::Response& rep, int code, const std::string& message) {
    nlohmann::json e;
    e["error"] = {{"message", message}, {"type", "invalid_request_error"}, {"code", code}};
    rep.status = code;
    rep.set_content(e.dump(), "application/json");
  }

  void traiter(const httplib::Request& req, httplib::Response& rep) {
    std::chrono::milliseconds delai{};
    std::string langue_attendue;
    int statut = 0;
    std::string corps_force, type_force;
    std::optional<CorpsGeant> geant;
    {
      std::lock_guard lock(mutex_);
      geant = geant_;
      delai = delai_;
      langue_attendue = langue_;
      statut = statut_force_;
      corps_force = corps_force_;
      type_force = type_force_;
    }
    // In slices, so the peer's end is never held back by a long delay.
    for (auto fin = std::chrono::steady_clock::now() + delai;
         !arret_ && std::chrono::steady_clock::now() < fin;)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));

    RequeteTranscription r;
    r.autorisation = req.get_header_value("Authorization");
    r.probleme = analyser(req, r, langue_attendue);
    {
      std::lock_guard lock(mutex_);
      requetes_.push_back(r);
    }
    if (geant) {
      servir_corps_geant(rep, *geant, envoi_geant_, &arret_);
      return;
    }
    if (statut != 0) {
      rep.status = statut;
      rep.set_content(corps_force, type_force);
      return;
    }
    if (!cle_.empty() && r.autorisation != "Bearer " + cle_)
      return erreur_openai(rep, 401, "Invalid API key provided.");
    if (!r.probleme.empty()) return erreur_openai(rep, 400, r.probleme);
    nlohmann::json j;
    j["text"] = texte_;
    rep.set_content(j.dump(), "application/json");
  }

  static std::uint32_t lu32(const std::string& s, std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[i])) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(s[i + 1])) << 8) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(s[i + 2])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(s[i + 3])) << 24);
  }
  static int lu16(const std::string& s, std::size_t i) {
    return static_cast<unsigned char>(s[i]) | (static_cast<unsigned char>(s[i + 1]) << 8);
  }

  static std::string analyser(const httplib::Request& req, RequeteTranscription& r,
                              const std::string& langue_attendue) {
    if (!req.is_multipart_form_data()) return "expected multipart/form-data";
    if (!req.has_file("file")) return "file is required";
    const auto fichier = req.get_file_value("file");
    r.type_fichier = fichier.content_type;
    r.modele = req.has_file("model") ? req.get_file_value("model").content : "";
    r.langue = req.has_file("language") ? req.get_file_value("language").content : "";
    r.format = req.has_file("response_format") ? req.get_file_value("response_format").content : "";
    if (r.modele.empty()) return "model is required";
    if (r.langue != langue_attendue) return "unexpected language " + r.langue;
    const std::string& w = fichier.content;
    if (w.size() < 44 || w.compare(0, 4, "RIFF") != 0 || w.compare(8, 4, "WAVE") != 0)
      return "file is not a WAV";
    // Walks the chunks: "fmt " gives the layout, "data" the samples.
    std::size_t i = 12;
    std::string donnees;
    while (i + 8 <= w.size()) {
      const std::string id = w.substr(i, 4);
      const std::size_t n = lu32(w, i + 4);
      if (i + 8 + n > w.size()) return "truncated WAV chunk";
      if (id == "fmt " && n >= 16) {
        if (lu16(w, i + 8) != 1) return "WAV is not PCM";
        r.canaux = lu16(w, i + 10);
        r.frequence = static_cast<int>(lu32(w, i + 12));
        r.bits = lu16(w, i + 22);
      } else if (id == "data") {
        donnees = w.substr(i + 8, n);
      }
      i += 8 + n + (n & 1);
    }
    if (r.canaux != 1 || r.bits != 16 || r.frequence != 16000) return "WAV must be 16 kHz mono 16-bit";
    r.echantillons = donnees.size() / 2;
    double somme = 0;
    for (std::size_t k = 0; k + 1 < donnees.size(); k += 2) {
      const auto e = static_cast<std::int16_t>(lu16(donnees, k));
      somme += static_cast<double>(e) * e;
    }
    r.rms = r.echantillons == 0 ? 0 : std::sqrt(somme / static_cast<double>(r.echantillons));
    const double secondes = static_cast<double>(r.echantillons) / 16000.0;
    if (secondes < 0.3 || secondes > 6.0) return "implausible phrase length";
    if (r.rms < 300) return "audio is silent";
    return {};
  }

  std::string texte_;
  std::string cle_;
  mutable std::mutex mutex_;
  std::string langue_ = "fr";
  int statut_force_ = 0;
  std::string corps_force_, type_force_;
  std::chrono::milliseconds delai_{0};
  std::optional<CorpsGeant> geant_;
  std::shared_ptr<CompteurEnvoi> envoi_geant_ = std::make_shared<CompteurEnvoi>();
  std::atomic<bool> arret_{false};
  std::vector<RequeteTranscription> requetes_;
  ServeurHttpLocal http_;  // last: stopped before the members above go away
};

}  // namespace nerio::peers
