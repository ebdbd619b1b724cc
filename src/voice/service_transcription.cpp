#include "voice/service_transcription.h"

#include <nlohmann/json.hpp>

#include "core/json_file.h"
#include "core/text.h"
#include "net/diagnostic.h"
#include "net/http.h"
#include "voice/wav.h"

namespace nerio {

namespace {

using Horloge = std::chrono::steady_clock;

std::string sans_barre(std::string_view a) {
  std::string s = text::sans_blancs(a);
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

void champ(std::string& corps, std::string_view frontiere, std::string_view nom, std::string_view valeur) {
  corps += "--";
  corps += frontiere;
  corps += "\r\nContent-Disposition: form-data; name=\"";
  corps += nom;
  corps += "\"\r\n\r\n";
  corps += valeur;
  corps += "\r\n";
}

}  // namespace

std::size_t preset_transcription(std::string_view adresse, std::string_view modele) {
  const std::string a = sans_barre(adresse);
  const std::string m = text::sans_blancs(modele);
  constexpr std::size_t autre = std::size(PRESETS_TRANSCRIPTION) - 1;
  for (std::size_t i = 0; i < autre; ++i) {
    const auto& p = PRESETS_TRANSCRIPTION[i];
    if (p.adresse == a && p.modele == m) return i;
  }
  // The address alone: the first preset of that port.
  for (std::size_t i = 0; i < autre; ++i)
    if (PRESETS_TRANSCRIPTION[i].adresse == a && m.empty()) return i;
  return autre;
}

std::string frontiere_pour(std::string_view contenu) {
  for (unsigned n = 0;; ++n) {
    std::string f = "----neria-formulaire-" + std::to_string(n);
    if (contenu.find(f) == std::string_view::npos) return f;
  }
}

std::string corps_transcription(std::string_view wav, std::string_view modele, std::string_view langue,
                                std::string_view frontiere) {
  std::string corps;
  corps.reserve(wav.size() + 600);
  corps += "--";
  corps += frontiere;
  corps +=
      "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"phrase.wav\"\r\n"
      "Content-Type: audio/wav\r\n\r\n";
  corps += wav;
  corps += "\r\n";
  champ(corps, frontiere, "model", modele.empty() ? MODELE_TRANSCRIPTION_PAR_DEFAUT : modele);
  champ(corps, frontiere, "language", langue);
  champ(corps, frontiere, "response_format", "json");
  champ(corps, frontiere, "temperature", "0");
  corps += "--";
  corps += frontiere;
  corps += "--\r\n";
  return corps;
}

std::optional<std::string> texte_de_transcription(std::string_view corps) {
  const auto j = analyser_json<nlohmann::json>(corps);
  if (!j.is_object()) return std::nullopt;
  const auto t = j.find("text");
  if (t == j.end() || !t->is_string()) return std::nullopt;
  const std::string& brut = t->get_ref<const std::string&>();
  if (!text::utf8_valide(brut) || text::longueur(brut) > TRANSCRIPTION_MAX_POINTS) return std::nullopt;
  std::string propre;
  for (char32_t cp : text::decoder(brut)) text::ajouter_utf8(propre, text::est_controle_ou_format(cp) ? U' ' : cp);
  return text::sans_blancs(propre);
}

Transcription transcrire_par_service(std::span<const std::int16_t> phrase, int frequence,
                                     std::string_view langue, const OptionsTranscription& options) {
  using Genre = Transcription::Genre;
  Transcription t;
  const auto resultat = [&](Genre g, std::string raison) {
    t.genre = g;
    t.raison = std::move(raison);
    return t;
  };
  const std::string adresse = sans_barre(options.adresse);
  if (adresse.empty()) return resultat(Genre::Injoignable, "aucune adresse de service de transcription");
  try {
    const std::string wav = wav_en_memoire(phrase, frequence);
    const std::string frontiere = frontiere_pour(wav);
    net::Requete requete;
    requete.methode = "POST";
    requete.url = adresse + "/audio/transcriptions";
    requete.entetes = {{"Content-Type", "multipart/form-data; boundary=" + frontiere},
                       {"Accept", "application/json"}};
    if (!options.cle.empty()) requete.entetes.emplace_back("Authorization", "Bearer " + options.cle);
    requete.corps = corps_transcription(wav, text::sans_blancs(options.modele), langue, frontiere);
    requete.delai_connexion = options.delai_connexion;
    requete.delai_donnees = options.delai_donnees;
    requete.delai_total = options.delai_total;
    requete.corps_max = options.corps_max;

    const auto debut = Horloge::now();
    const net::Reponse r = net::envoyer(requete);
    t.duree = std::chrono::duration_cast<std::chrono::milliseconds>(Horloge::now() - debut);
    if (r.issue == net::Issue::DelaiDepasse)
      return resultat(Genre::Injoignable, "aucune réponse en " + net::en_secondes(t.duree));
    if (r.issue == net::Issue::TropVolumineux) return resultat(Genre::PasOpenAi, "réponse trop volumineuse");
    if (r.issue != net::Issue::Statut) return resultat(Genre::Injoignable, net::raison_echec(r.erreur));
    t.statut = r.statut;
    const std::string statut = "HTTP " + std::to_string(r.statut);
    if (r.statut == 401 || r.statut == 403) return resultat(Genre::CleRefusee, "clé refusée (" + statut + ")");
    if (r.statut == 200) {
      if (auto texte = texte_de_transcription(r.corps)) {
        if (texte->empty()) return resultat(Genre::Rien, "le service n'a rien reconnu");
        t.genre = Genre::Reconnu;
        t.texte = std::move(*texte);
        return t;
      }
    } else if (auto message = net::message_erreur_openai(r.corps)) {
      return resultat(Genre::Erreur, "refus (" + statut + ") : " + net::extrait_corps(*message));
    }
    return resultat(Genre::PasOpenAi, "réponse inattendue (" + statut + ") : " + net::extrait_corps(r.corps));
  } catch (const std::exception& e) {
    return resultat(Genre::Injoignable, e.what());
  }
}

std::string verdict_transcription(const Transcription& t, const OptionsTranscription& options) {
  using Genre = Transcription::Genre;
  const std::string modele =
      options.modele.empty() ? std::string(MODELE_TRANSCRIPTION_PAR_DEFAUT) : options.modele;
  switch (t.genre) {
    case Genre::Reconnu:
      return "✅ Service joignable : « " + t.texte + " » reconnu en " + std::to_string(t.duree.count()) +
             " ms (modèle « " + modele + " »).";
    case Genre::Rien:
      return "⚠️ Le service répond mais n'a rien reconnu dans la phrase de test (modèle « " + modele + " »).";
    case Genre::CleRefusee:
      return "🔑 Clé refusée par le service (HTTP " + std::to_string(t.statut) + ").";
    case Genre::Injoignable:
      return "❌ Service injoignable : " + t.raison + ".";
    case Genre::Erreur:
      return "⚠️ Le service " + t.raison + ".";
    case Genre::PasOpenAi:
      return "⚠️ Ce n'est pas un service de transcription de type OpenAI : " + t.raison + ".";
  }
  return t.raison;
}

}  // namespace nerio
