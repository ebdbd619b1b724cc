#pragma once
// A local stand-in for Google's speech:recognize on 127.0.0.1. It checks what
// a real client must send (key, locale, encoding, rate, audio that is speech
// of a plausible length) and answers like the service: a transcript in
// capitals, or the service's error shape.
#include <FLAC/stream_decoder.h>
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

// What the peer made of one request.
struct RequeteParole {
  std::string cle;                  // from the X-Goog-Api-Key header
  bool cle_dans_l_adresse = false;  // a key in the query string ends up in logs
  std::string locale;
  std::string encodage;
  int frequence = 0;  // as decoded from the audio itself
  std::size_t echantillons = 0;
  double rms = 0;
  std::string probleme;  // empty when the request was acceptable
};

inline std::optional<std::string> base64_decoder(const std::string& s) {
  auto valeur = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  if (s.size() % 4 != 0) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < s.size(); i += 4) {
    int v[4];
    int n = 4;
    for (int k = 0; k < 4; ++k) {
      const char c = s[i + static_cast<std::size_t>(k)];
      if (c == '=' && i + 4 == s.size() && k >= 2) {
        v[k] = 0;
        n = std::min(n, k);
      } else {
        v[k] = valeur(c);
        if (v[k] < 0 || n < 4) return std::nullopt;
      }
    }
    const unsigned x =
        (unsigned(v[0]) << 18) | (unsigned(v[1]) << 12) | (unsigned(v[2]) << 6) | unsigned(v[3]);
    out.push_back(static_cast<char>((x >> 16) & 0xFF));
    if (n > 2) out.push_back(static_cast<char>((x >> 8) & 0xFF));
    if (n > 3) out.push_back(static_cast<char>(x & 0xFF));
  }
  return out;
}

struct AudioDecode {
  int frequence = 0;
  int canaux = 0;
  int bits = 0;
  std::vector<std::int16_t> echantillons;
};

// A FLAC stream held in memory, decoded with libFLAC.
inline std::optional<AudioDecode> decoder_flac(const std::string& octets) {
  struct Etat {
    const std::string* octets = nullptr;
    std::size_t position = 0;
    AudioDecode audio;
    bool erreur = false;
  } etat;
  etat.octets = &octets;
  FLAC__StreamDecoder* d = FLAC__stream_decoder_new();
  if (d == nullptr) return std::nullopt;
  auto lire = [](const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* n, void* c) {
    auto* e = static_cast<Etat*>(c);
    const std::size_t reste = e->octets->size() - e->position;
    if (reste == 0) {
      *n = 0;
      return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }
    *n = std::min(*n, reste);
    std::memcpy(buffer, e->octets->data() + e->position, *n);
    e->position += *n;
    return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
  };
  auto ecrire = [](const FLAC__StreamDecoder*, const FLAC__Frame* trame, const FLAC__int32* const canaux[],
                   void* c) {
    auto* e = static_cast<Etat*>(c);
    for (unsigned i = 0; i < trame->header.blocksize; ++i)
      e->audio.echantillons.push_back(static_cast<std::int16_t>(canaux[0][i]));
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
  };
  auto meta = [](const FLAC__StreamDecoder*, const FLAC__StreamMetadata* m, void* c) {
    auto* e = static_cast<Etat*>(c);
    if (m->type == FLAC__METADATA_TYPE_STREAMINFO) {
      e->audio.frequence = static_cast<int>(m->data.stream_info.sample_rate);
      e->audio.canaux = static_cast<int>(m->data.stream_info.channels);
      e->audio.bits = static_cast<int>(m->data.stream_info.bits_per_sample);
    }
  };
  auto erreur = [](const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* c) {
    static_cast<Etat*>(c)->erreur = true;
  };
  bool ok = FLAC__stream_decoder_init_stream(d, lire, nullptr, nullptr, nullptr, nullptr, ecrire, meta,
                                             erreur, &etat) == FLAC__STREAM_DECODER_INIT_STATUS_OK &&
            FLAC__stream_decoder_process_until_end_of_stream(d);
  FLAC__stream_decoder_finish(d);
  FLAC__stream_decoder_delete(d);
  if (!ok || etat.erreur || etat.audio.frequence == 0) return std::nullopt;
  return std::move(etat.audio);
}

class SpeechPeer {
 public:
  explicit SpeechPeer(std::string transcription = "OUVRE YOUTUBE", std::string cle = "cle-de-test")
      : transcription_(std::move(transcription)), cle_(std::move(cle)) {
    http_.serveur.Post("/v1/speech:recognize",
                       [this](const httplib::Request& req, httplib::Response& rep) { traiter(req, rep); });
    http_.demarrer("SpeechPeer");
  }
  ~SpeechPeer() { arret_ = true; }
  SpeechPeer(const SpeechPeer&) = delete;
  SpeechPeer& operator=(const SpeechPeer&) = delete;

  std::string url() const {
    return "http://127.0.0.1:" + std::to_string(http_.port()) + "/v1/speech:recognize";
  }
  std::string cle() const { return cle_; }

  void attendre_locale(std::string locale) {
    std::lock_guard lock(mutex_);
    locale_ = std::move(locale);
  }
  // Answers every request with this status and body instead of a transcript.
  void repondre(int statut, std::string corps) {
    std::lock_guard lock(mutex_);
    statut_force_ = statut;
    corps_force_ = std::move(corps);
  }
  // Answers every request with a 200 of `taille` bytes in all, a transcript
  // of 'a' repeated: recognised text once whole, so only a bound on the body
  // can refuse it. CorpsGeant::SANS_FIN: it never ends.
  void repondre_geant(std::uint64_t taille) {
    std::lock_guard lock(mutex_);
    geant_ = CorpsGeant{R"({"results":[{"alternatives":[{"confidence":0.9,"transcript":")", "a",
                        R"("}],"languageCode":"fr-FR"}]})", taille};
  }
  const CompteurEnvoi& envoi_geant() const { return *envoi_geant_; }
  void retarder(std::chrono::milliseconds delai) {
    std::lock_guard lock(mutex_);
    delai_ = delai;
  }
  std::vector<RequeteParole> requetes() const {
    std::lock_guard lock(mutex_);
    return requetes_;
  }

 private:
  static void erreur_google(httplib::Response& rep, int code, const std::string& message) {
    nlohmann::json e;
    e["error"] = {{"code", code},
                  {"message", message},
                  {"status", code == 403 ? "PERMISSION_DENIED" : "INVALID_ARGUMENT"}};
    rep.status = code;
    rep.set_content(e.dump(), "application/json");
  }

  void traiter(const httplib::Request& req, httplib::Response& rep) {
    std::chrono::milliseconds delai{};
    std::string locale_attendue;
    std::optional<int> statut;
    std::string corps_force;
    std::optional<CorpsGeant> geant;
    {
      std::lock_guard lock(mutex_);
      geant = geant_;
      delai = delai_;
      locale_attendue = locale_;
      if (statut_force_ != 0) statut = statut_force_;
      corps_force = corps_force_;
    }
    if (delai.count() > 0) std::this_thread::sleep_for(delai);

    RequeteParole r;
    r.cle = req.get_header_value("X-Goog-Api-Key");
    r.cle_dans_l_adresse = req.has_param("key");
    r.probleme = analyser(req, r, locale_attendue);
    {
      std::lock_guard lock(mutex_);
      requetes_.push_back(r);
    }
    if (geant) {
      servir_corps_geant(rep, *geant, envoi_geant_, &arret_);
      return;
    }
    if (statut) {
      rep.status = *statut;
      rep.set_content(corps_force, "application/json");
      return;
    }
    if (r.cle != cle_) return erreur_google(rep, 403, "The request is missing a valid API key.");
    if (!r.probleme.empty()) return erreur_google(rep, 400, r.probleme);
    nlohmann::json j;
    j["results"] = nlohmann::json::array(
        {{{"alternatives", nlohmann::json::array({{{"transcript", transcription_}, {"confidence", 0.92}}})},
          {"languageCode", r.locale}}});
    rep.set_content(j.dump(), "application/json");
  }

  static std::string analyser(const httplib::Request& req, RequeteParole& r,
                              const std::string& locale_attendue) {
    const auto corps = nlohmann::json::parse(req.body, nullptr, false);
    if (corps.is_discarded() || !corps.is_object()) return "body is not JSON";
    const auto& config = corps.value("config", nlohmann::json::object());
    r.encodage = config.value("encoding", "");
    r.locale = config.value("languageCode", "");
    if (config.value("sampleRateHertz", 0) != 16000) return "sampleRateHertz must be 16000";
    if (r.locale != locale_attendue) return "unexpected languageCode " + r.locale;
    const auto& audio = corps.value("audio", nlohmann::json::object());
    if (!audio.contains("content") || !audio["content"].is_string()) return "audio.content missing";
    const auto octets = base64_decoder(audio["content"].get<std::string>());
    if (!octets) return "audio.content is not base64";

    AudioDecode a;
    if (r.encodage == "FLAC") {
      auto d = decoder_flac(*octets);
      if (!d) return "FLAC does not decode";
      if (d->canaux != 1 || d->bits != 16) return "FLAC must be mono 16-bit";
      a = std::move(*d);
    } else if (r.encodage == "LINEAR16") {
      a.frequence = 16000;
      for (std::size_t i = 0; i + 1 < octets->size(); i += 2)
        a.echantillons.push_back(static_cast<std::int16_t>(
            static_cast<unsigned char>((*octets)[i]) | (static_cast<unsigned char>((*octets)[i + 1]) << 8)));
    } else {
      return "unsupported encoding " + r.encodage;
    }
    r.frequence = a.frequence;
    r.echantillons = a.echantillons.size();
    double somme = 0;
    for (auto e : a.echantillons) somme += static_cast<double>(e) * e;
    r.rms = a.echantillons.empty() ? 0 : std::sqrt(somme / static_cast<double>(a.echantillons.size()));
    if (a.frequence != 16000) return "audio sample rate is not 16000";
    const double secondes = static_cast<double>(a.echantillons.size()) / 16000.0;
    if (secondes < 0.3 || secondes > 6.0) return "implausible phrase length";
    if (r.rms < 300) return "audio is silent";
    return {};
  }

  std::string transcription_;
  std::string cle_;
  mutable std::mutex mutex_;
  std::string locale_ = "fr-FR";
  int statut_force_ = 0;
  std::string corps_force_;
  std::chrono::milliseconds delai_{0};
  std::optional<CorpsGeant> geant_;
  std::shared_ptr<CompteurEnvoi> envoi_geant_ = std::make_shared<CompteurEnvoi>();
  std::atomic<bool> arret_{false};
  std::vector<RequeteParole> requetes_;
  ServeurHttpLocal http_;  // last: stopped before the members above go away
};

}  // namespace nerio::peers
