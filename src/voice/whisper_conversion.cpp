#include "voice/whisper_conversion.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>

#include "core/json_file.h"
#include "core/text.h"

namespace nerio {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::uint32_t MAGIE_GGML = 0x67676d6c;  // "ggml"
// A safetensors header is a few tens of kilobytes; anything far larger is not one.
constexpr std::uint64_t EN_TETE_MAX = std::uint64_t{16} << 20;

std::runtime_error erreur(const std::string& quoi) {
  return std::runtime_error("modèle Whisper invalide : " + quoi);
}

json lire_json(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  if (!f) throw erreur(p.filename().string() + " absent");
  std::string t((std::istreambuf_iterator<char>(f)), {});
  json j = analyser_json<json>(t);
  if (!j.is_object()) throw erreur(p.filename().string() + " n'est pas un objet JSON");
  return j;
}

int entier(const json& config, const char* cle) {
  const auto v = config.find(cle);
  if (v == config.end() || !v->is_number_integer() || *v < 1 || *v > 1000000)
    throw erreur(std::string("config.json sans ") + cle);
  return v->get<int>();
}

void ecrire32(std::ofstream& f, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  const std::array<char, 4> o{static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                              static_cast<char>((u >> 16) & 0xFF), static_cast<char>(u >> 24)};
  f.write(o.data(), 4);
}

void ecrire_reel(std::ofstream& f, float v) {
  ecrire32(f, static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(v)));
}

// The engine's name of a weight, from the hub's; nothing for weights it does
// not load (the output projection shares the token embedding).
std::optional<std::string> nom_moteur(std::string n) {
  if (n.rfind("model.", 0) == 0) n.erase(0, 6);
  const std::pair<std::string_view, std::string_view> remplacements[] = {
      {".self_attn_layer_norm.", ".attn_ln."},
      {".encoder_attn_layer_norm.", ".cross_attn_ln."},
      {".final_layer_norm.", ".mlp_ln."},
      {".self_attn.", ".attn."},
      {".encoder_attn.", ".cross_attn."},
      {".q_proj.", ".query."},
      {".k_proj.", ".key."},
      {".v_proj.", ".value."},
      {".out_proj.", ".out."},
      {".fc1.", ".mlp.0."},
      {".fc2.", ".mlp.2."},
      {".layers.", ".blocks."},
      {"encoder.embed_positions.weight", "encoder.positional_embedding"},
      {"decoder.embed_positions.weight", "decoder.positional_embedding"},
      {"decoder.embed_tokens.", "decoder.token_embedding."},
      {"encoder.layer_norm.", "encoder.ln_post."},
      {"decoder.layer_norm.", "decoder.ln."},
  };
  if (n.rfind("encoder.", 0) != 0 && n.rfind("decoder.", 0) != 0) return std::nullopt;
  for (const auto& [de, vers] : remplacements) n = text::remplacer_tout(n, de, vers);
  return n;
}

double hz_vers_mel(double f) {
  // Slaney: linear below 1 kHz, logarithmic above.
  constexpr double f_sp = 200.0 / 3;
  constexpr double min_log_hz = 1000.0;
  const double min_log_mel = min_log_hz / f_sp;
  const double pas_log = std::log(6.4) / 27.0;
  if (f < min_log_hz) return f / f_sp;
  return min_log_mel + std::log(f / min_log_hz) / pas_log;
}

double mel_vers_hz(double m) {
  constexpr double f_sp = 200.0 / 3;
  constexpr double min_log_hz = 1000.0;
  const double min_log_mel = min_log_hz / f_sp;
  const double pas_log = std::log(6.4) / 27.0;
  if (m < min_log_mel) return m * f_sp;
  return min_log_hz * std::exp(pas_log * (m - min_log_mel));
}

}  // namespace

std::vector<float> filtres_mel(int n_mels, int n_fft, int frequence) {
  const int n_freq = n_fft / 2 + 1;
  std::vector<double> freqs(static_cast<std::size_t>(n_freq));
  for (int i = 0; i < n_freq; ++i) freqs[static_cast<std::size_t>(i)] = frequence / 2.0 * i / (n_freq - 1);
  const double mel_max = hz_vers_mel(frequence / 2.0);
  std::vector<double> mel_f(static_cast<std::size_t>(n_mels + 2));
  for (int i = 0; i < n_mels + 2; ++i)
    mel_f[static_cast<std::size_t>(i)] = mel_vers_hz(mel_max * i / (n_mels + 1));
  std::vector<float> w(static_cast<std::size_t>(n_mels * n_freq));
  for (int m = 0; m < n_mels; ++m) {
    const auto k = static_cast<std::size_t>(m);
    const double bas = mel_f[k + 1] - mel_f[k];
    const double haut = mel_f[k + 2] - mel_f[k + 1];
    const double norme = 2.0 / (mel_f[k + 2] - mel_f[k]);
    for (int j = 0; j < n_freq; ++j) {
      const double f = freqs[static_cast<std::size_t>(j)];
      const double montee = (f - mel_f[k]) / bas;
      const double descente = (mel_f[k + 2] - f) / haut;
      w[k * static_cast<std::size_t>(n_freq) + static_cast<std::size_t>(j)] =
          static_cast<float>(std::max(0.0, std::min(montee, descente)) * norme);
    }
  }
  return w;
}

std::uint16_t demi_precision(float x) {
  const std::uint32_t b = std::bit_cast<std::uint32_t>(x);
  const std::uint32_t signe = (b >> 16) & 0x8000U;
  const std::uint32_t abs = b & 0x7FFFFFFFU;
  if (abs >= 0x7F800000U) return static_cast<std::uint16_t>(signe | 0x7C00U | (abs > 0x7F800000U ? 0x200U : 0));
  if (abs >= 0x477FF000U) return static_cast<std::uint16_t>(signe | 0x7C00U);  // rounds past the largest half
  if (abs < 0x38800000U) {                                                     // a subnormal half, or zero
    if (abs < 0x33000000U) return static_cast<std::uint16_t>(signe);
    const std::uint32_t e = abs >> 23;
    const std::uint32_t m = (abs & 0x7FFFFFU) | 0x800000U;
    const std::uint32_t decalage = 126 - e;
    std::uint32_t h = m >> decalage;
    const std::uint32_t reste = m & ((1U << decalage) - 1);
    const std::uint32_t moitie = 1U << (decalage - 1);
    if (reste > moitie || (reste == moitie && (h & 1U))) ++h;
    return static_cast<std::uint16_t>(signe | h);
  }
  std::uint32_t h = ((abs - 0x38000000U) >> 13);
  const std::uint32_t reste = abs & 0x1FFFU;
  if (reste > 0x1000U || (reste == 0x1000U && (h & 1U))) ++h;
  return static_cast<std::uint16_t>(signe | h);
}

std::string octets_du_jeton(const std::string& jeton) {
  // The byte-level alphabet: printable Latin-1 bytes stand for themselves,
  // the others were moved to U+0100 and up, in byte order.
  static const std::map<char32_t, unsigned char> inverse = [] {
    std::map<char32_t, unsigned char> m;
    const auto lisible = [](int o) { return (o >= '!' && o <= '~') || (o >= 0xA1 && o <= 0xAC) || (o >= 0xAE); };
    char32_t suivant = 256;
    for (int o = 0; o < 256; ++o) m[lisible(o) ? static_cast<char32_t>(o) : suivant++] = static_cast<unsigned char>(o);
    return m;
  }();
  std::string out;
  for (char32_t cp : text::decoder(jeton)) {
    const auto it = inverse.find(cp);
    if (it == inverse.end()) throw erreur("jeton hors de l'alphabet d'octets");
    out.push_back(static_cast<char>(it->second));
  }
  return out;
}

void convertir_whisper(const fs::path& dossier, const fs::path& sortie, const std::function<void(double)>& progres,
                       const std::atomic<bool>* annule) {
  const json config = lire_json(dossier / "config.json");
  const json vocab = lire_json(dossier / "vocab.json");
  const int n_mels = entier(config, "num_mel_bins");
  const int d_model = entier(config, "d_model");

  std::ifstream poids(dossier / "model.safetensors", std::ios::binary);
  if (!poids) throw erreur("model.safetensors absent");
  std::array<unsigned char, 8> l{};
  poids.read(reinterpret_cast<char*>(l.data()), 8);
  std::uint64_t n = 0;
  for (int i = 7; i >= 0; --i) n = (n << 8) | l[static_cast<std::size_t>(i)];
  if (!poids || n == 0 || n > EN_TETE_MAX) throw erreur("en-tête de model.safetensors illisible");
  std::string en_tete(static_cast<std::size_t>(n), '\0');
  poids.read(en_tete.data(), static_cast<std::streamsize>(n));
  const json tenseurs = analyser_json<json>(en_tete);
  if (!poids || !tenseurs.is_object()) throw erreur("en-tête de model.safetensors illisible");
  const std::uint64_t debut_donnees = 8 + n;
  poids.seekg(0, std::ios::end);
  const auto taille_fichier = static_cast<std::uint64_t>(poids.tellg());

  const fs::path temporaire = fs::path(sortie).concat(".partiel");
  std::ofstream f(temporaire, std::ios::binary | std::ios::trunc);
  if (!f) throw std::runtime_error("impossible d'écrire " + temporaire.string());
  try {
    ecrire32(f, static_cast<std::int32_t>(MAGIE_GGML));
    for (const char* cle : {"vocab_size", "max_source_positions"}) ecrire32(f, entier(config, cle));
    ecrire32(f, d_model);
    ecrire32(f, entier(config, "encoder_attention_heads"));
    ecrire32(f, entier(config, "encoder_layers"));
    ecrire32(f, entier(config, "max_target_positions"));
    ecrire32(f, d_model);
    ecrire32(f, entier(config, "decoder_attention_heads"));
    ecrire32(f, entier(config, "decoder_layers"));
    ecrire32(f, n_mels);
    ecrire32(f, 1);  // half-precision weights

    const std::vector<float> filtres = filtres_mel(n_mels);
    ecrire32(f, n_mels);
    ecrire32(f, 201);
    for (float x : filtres) ecrire_reel(f, x);

    std::vector<std::string> jetons(vocab.size());
    for (const auto& [texte, id] : vocab.items()) {
      if (!id.is_number_integer() || id < 0 || id >= static_cast<long long>(jetons.size()))
        throw erreur("vocab.json mal numéroté");
      jetons[id.get<std::size_t>()] = octets_du_jeton(texte);
    }
    ecrire32(f, static_cast<std::int32_t>(jetons.size()));
    for (const auto& j : jetons) {
      ecrire32(f, static_cast<std::int32_t>(j.size()));
      f.write(j.data(), static_cast<std::streamsize>(j.size()));
    }

    // In file order, so the weights are read front to back.
    struct Tenseur {
      std::string nom;
      std::vector<std::int64_t> forme;
      std::uint64_t debut, fin;
    };
    std::vector<Tenseur> liste;
    for (const auto& [nom, t] : tenseurs.items()) {
      if (nom == "__metadata__") continue;
      const auto nom_m = nom_moteur(nom);
      if (!nom_m) continue;
      if (!t.is_object() || t.value("dtype", "") != "F32") throw erreur(nom + " n'est pas en F32");
      const auto& forme = t.at("shape");
      const auto& bornes = t.at("data_offsets");
      Tenseur x{*nom_m, {}, bornes.at(0).get<std::uint64_t>(), bornes.at(1).get<std::uint64_t>()};
      std::uint64_t elements = 1;
      for (const auto& d : forme) {
        x.forme.push_back(d.get<std::int64_t>());
        if (x.forme.back() <= 0) throw erreur(nom + " de forme vide");
        elements *= static_cast<std::uint64_t>(x.forme.back());
      }
      if (x.forme.empty() || x.forme.size() > 3 || x.fin < x.debut || x.fin - x.debut != elements * 4 ||
          debut_donnees + x.fin > taille_fichier)
        throw erreur(nom + " hors du fichier ou de taille fausse");
      liste.push_back(std::move(x));
    }
    if (liste.empty()) throw erreur("aucun poids");
    std::sort(liste.begin(), liste.end(), [](const Tenseur& a, const Tenseur& b) { return a.debut < b.debut; });

    std::uint64_t fait = 0, total = 0;
    for (const auto& t : liste) total += t.fin - t.debut;
    std::vector<float> tampon;
    std::vector<std::uint16_t> demi;
    for (auto& t : liste) {
      if (annule != nullptr && annule->load()) throw std::runtime_error("conversion annulée");
      // Conv biases are kept as [n, 1], the way the engine adds them.
      if ((t.nom == "encoder.conv1.bias" || t.nom == "encoder.conv2.bias") && t.forme.size() == 1)
        t.forme.push_back(1);
      const bool demi_p = t.forme.size() >= 2 && t.nom.find("positional_embedding") == std::string::npos &&
                          t.nom.find(".bias") == std::string::npos;
      tampon.resize((t.fin - t.debut) / 4);
      poids.seekg(static_cast<std::streamoff>(debut_donnees + t.debut));
      poids.read(reinterpret_cast<char*>(tampon.data()), static_cast<std::streamsize>(t.fin - t.debut));
      if (!poids) throw erreur(t.nom + " illisible");
      ecrire32(f, static_cast<std::int32_t>(t.forme.size()));
      ecrire32(f, static_cast<std::int32_t>(t.nom.size()));
      ecrire32(f, demi_p ? 1 : 0);
      for (auto d = t.forme.rbegin(); d != t.forme.rend(); ++d) ecrire32(f, static_cast<std::int32_t>(*d));
      f.write(t.nom.data(), static_cast<std::streamsize>(t.nom.size()));
      if (demi_p) {
        demi.resize(tampon.size());
        std::transform(tampon.begin(), tampon.end(), demi.begin(), demi_precision);
        f.write(reinterpret_cast<const char*>(demi.data()), static_cast<std::streamsize>(demi.size() * 2));
      } else {
        f.write(reinterpret_cast<const char*>(tampon.data()), static_cast<std::streamsize>(tampon.size() * 4));
      }
      fait += t.fin - t.debut;
      if (progres) progres(static_cast<double>(fait) / static_cast<double>(total));
    }
    f.flush();
    if (!f) throw std::runtime_error("écriture de " + temporaire.string() + " impossible");
    f.close();
    fs::rename(temporaire, sortie);
  } catch (...) {
    f.close();
    std::error_code ec;
    fs::remove(temporaire, ec);
    throw;
  }
}

}  // namespace nerio
