#pragma once
// The streamed form of a chat-completions answer, as OpenAI-style servers
// send it: one event per piece of text ("data: {...choices[0].delta.content}"),
// a last event with the finish reason, then "data: [DONE]". The pieces go out
// at a chosen pace, and the connection can be broken after any of them.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace nerio::peers {

struct ScenarioFlux {
  std::vector<std::string> morceaux;         // one event each
  std::chrono::milliseconds pas{0};          // before each piece
  int coupure = -1;                          // the connection breaks after this many pieces; -1: never
  std::chrono::milliseconds silence_fin{0};  // after the last piece, before the end or the break
  std::chrono::milliseconds battement{0};    // while waiting, a ": ping" comment this often; 0: none
  std::string modele = "mimo-v2.5";

  static constexpr int SANS_COUPURE = -1;

  std::string texte() const {
    std::string t;
    for (const auto& m : morceaux) t += m;
    return t;
  }
};

// `texte` cut into words, each with the blanks that follow it.
inline std::vector<std::string> decouper_en_mots(std::string_view texte) {
  std::vector<std::string> mots;
  std::size_t i = 0;
  while (i < texte.size()) {
    std::size_t j = texte.find(' ', i);
    j = j == std::string_view::npos ? texte.size() : texte.find_first_not_of(' ', j);
    if (j == std::string_view::npos) j = texte.size();
    mots.emplace_back(texte.substr(i, j - i));
    i = j;
  }
  return mots;
}

inline std::string evenement_chat(const std::string& modele, const nlohmann::ordered_json& delta,
                                  const nlohmann::ordered_json& raison = nullptr) {
  nlohmann::ordered_json choix;
  choix["index"] = 0;
  choix["delta"] = delta;
  choix["finish_reason"] = raison;
  nlohmann::ordered_json corps;
  corps["id"] = "chatcmpl-peer";
  corps["object"] = "chat.completion.chunk";
  corps["model"] = modele;
  corps["choices"] = nlohmann::ordered_json::array({std::move(choix)});
  return "data: " + corps.dump() + "\n\n";
}

namespace _flux {

// False when the peer is stopping before the time came.
inline bool attendre_jusqu_a(std::chrono::steady_clock::time_point quand, const std::atomic<bool>* arret) {
  while (std::chrono::steady_clock::now() < quand) {
    if (arret != nullptr && arret->load()) return false;
    const auto reste = quand - std::chrono::steady_clock::now();
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(reste, std::chrono::milliseconds(2)));
  }
  return true;
}

}  // namespace _flux

// Installs the stream on `res`. A break closes the connection without the
// chunked body's end, as a dropped connection looks to the client.
inline void servir_flux(httplib::Response& res, ScenarioFlux s, const std::atomic<bool>* arret = nullptr) {
  res.status = 200;
  res.set_header("Cache-Control", "no-cache");
  res.set_chunked_content_provider("text/event-stream", [s, arret](std::size_t, httplib::DataSink& sink) {
    const auto debut = std::chrono::steady_clock::now();
    auto ecrire = [&sink](const std::string& t) { return sink.write(t.data(), t.size()); };
    // Waits until `quand`, keeping the connection busy with comments when asked.
    const auto attendre = [&](std::chrono::steady_clock::time_point quand) {
      if (s.battement.count() <= 0) return _flux::attendre_jusqu_a(quand, arret);
      for (;;) {
        const auto prochain = std::chrono::steady_clock::now() + s.battement;
        if (prochain >= quand) return _flux::attendre_jusqu_a(quand, arret);
        if (!_flux::attendre_jusqu_a(prochain, arret) || !ecrire(": ping\n\n")) return false;
      }
    };
    if (!ecrire(evenement_chat(s.modele, {{"role", "assistant"}, {"content", ""}}))) return false;
    for (std::size_t i = 0; i < s.morceaux.size(); ++i) {
      if (static_cast<int>(i) == s.coupure) return false;
      if (!attendre(debut + s.pas * static_cast<int>(i + 1))) return false;
      if (!ecrire(evenement_chat(s.modele, {{"content", s.morceaux[i]}}))) return false;
    }
    const auto fin = debut + s.pas * static_cast<int>(s.morceaux.size()) + s.silence_fin;
    if (!attendre(fin)) return false;
    if (s.coupure >= 0) return false;
    if (!ecrire(evenement_chat(s.modele, nlohmann::ordered_json::object(), "stop"))) return false;
    if (!ecrire("data: [DONE]\n\n")) return false;
    sink.done();
    return true;
  });
}

}  // namespace nerio::peers
