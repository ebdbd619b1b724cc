#include "voice/modeles_whisper.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "core/text.h"
#include "net/diagnostic.h"
#include "net/http.h"
#include "platform/environment.h"
#include "voice/whisper_conversion.h"

namespace nerio {

namespace {
namespace fs = std::filesystem;

// The hub's files of one model; the weights last, as by far the largest.
constexpr std::string_view FICHIERS_HUB[] = {"config.json", "vocab.json", "model.safetensors"};
// A model's JSON files are well under this; the weights of "small" under 1 GB.
constexpr std::size_t JSON_MAX = std::size_t{8} << 20;
constexpr std::size_t POIDS_MAX = std::size_t{2} << 30;
// Downloading is most of the time; converting the rest.
constexpr double PART_TELECHARGEMENT = 0.9;
}  // namespace

std::optional<ModeleWhisper> modele_whisper(std::string_view nom) {
  if (nom.empty()) nom = MODELE_WHISPER_PAR_DEFAUT;
  for (const auto& m : MODELES_WHISPER)
    if (m.nom == nom) return m;
  return std::nullopt;
}

fs::path dossier_modeles(const fs::path& data_dir) {
  return data_dir / "modeles";
}

fs::path fichier_modele(std::string_view reglage, const fs::path& dossier) {
  const std::string r = text::sans_blancs(reglage);
  if (const auto m = modele_whisper(r)) return dossier / ("ggml-whisper-" + std::string(m->nom) + ".bin");
  return fs::u8path(r);
}

std::string adresse_hub() {
  if (auto a = platform::lire_env("HF_ENDPOINT"); a && !text::sans_blancs(*a).empty()) {
    std::string s = text::sans_blancs(*a);
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
  }
  return "https://huggingface.co";
}

std::string taille_lisible(std::uint64_t octets) {
  const double mo = static_cast<double>(octets) / 1e6;
  char t[32];
  if (mo < 1000) {
    std::snprintf(t, sizeof t, "%.0f Mo", mo);
  } else {
    std::snprintf(t, sizeof t, "%.1f Go", mo / 1000);
    for (char* c = t; *c != '\0'; ++c)
      if (*c == '.') *c = ',';
  }
  return t;
}

ResultatTelechargement telecharger_modele(const ModeleWhisper& m, const fs::path& dossier,
                                          const OptionsTelechargement& o) {
  ResultatTelechargement r;
  const auto annule = [&] { return o.annule != nullptr && o.annule->load(); };
  const fs::path temporaire = dossier / ("telechargement-" + std::string(m.nom));
  std::error_code ec;
  const auto nettoyer = [&] { fs::remove_all(temporaire, ec); };
  const auto echec = [&](std::string raison) {
    nettoyer();
    r.annule = annule();
    r.raison = r.annule ? "téléchargement annulé" : std::move(raison);
    return r;
  };
  try {
    fs::create_directories(temporaire);
    ProgresModele p;
    p.total = m.octets_hub;
    std::uint64_t deja = 0;
    for (std::string_view nom : FICHIERS_HUB) {
      if (annule()) return echec("");
      const fs::path cible = temporaire / std::string(nom);
      std::ofstream f(cible, std::ios::binary | std::ios::trunc);
      if (!f) return echec("impossible d'écrire dans " + temporaire.string());
      net::Requete q;
      q.url = o.hub + "/" + std::string(m.depot) + "/resolve/main/" + std::string(nom);
      q.delai_connexion = o.delai_connexion;
      q.delai_donnees = o.delai_donnees;
      q.corps_max = nom == "model.safetensors" ? POIDS_MAX : JSON_MAX;
      q.garder_corps = false;
      q.redirections_max = 5;
      bool ecrit = true;
      std::uint64_t recus = 0;
      q.sur_morceau = [&](long statut, std::string_view morceau) {
        if (statut != 200) return true;  // an error page: kept out of the file, judged below
        f.write(morceau.data(), static_cast<std::streamsize>(morceau.size()));
        ecrit = static_cast<bool>(f);
        recus += morceau.size();
        p.octets = deja + recus;
        if (p.octets > p.total) p.total = p.octets;
        // Never backwards, though the total grows when the hub sends more than announced.
        p.fraction = std::max(p.fraction,
                              PART_TELECHARGEMENT * static_cast<double>(p.octets) / static_cast<double>(p.total));
        if (o.progres) o.progres(p);
        return ecrit && !annule();
      };
      const net::Reponse rep = net::envoyer(q);
      f.close();
      if (annule()) return echec("");
      if (!ecrit) return echec("écriture de " + cible.string() + " impossible (disque plein ?)");
      if (rep.issue == net::Issue::DelaiDepasse) return echec("le serveur de modèles ne répond plus");
      if (rep.issue == net::Issue::TropVolumineux) return echec(std::string(nom) + " plus gros que prévu");
      if (rep.issue != net::Issue::Statut)
        return echec("serveur de modèles injoignable : " + net::raison_echec(rep.erreur));
      if (rep.statut != 200)
        return echec(std::string(nom) + " refusé par le serveur de modèles (HTTP " + std::to_string(rep.statut) + ")");
      deja += recus;
    }
    p.conversion = true;
    const fs::path sortie = fichier_modele(m.nom, dossier);
    convertir_whisper(
        temporaire, sortie,
        [&](double x) {
          p.fraction = std::max(p.fraction, PART_TELECHARGEMENT + (1 - PART_TELECHARGEMENT) * x);
          if (o.progres) o.progres(p);
        },
        o.annule);
    nettoyer();
    r.reussi = true;
    r.fichier = sortie;
    return r;
  } catch (const std::exception& e) {
    return echec(e.what());
  }
}

}  // namespace nerio
