// The OpenAI-style transcription client against a local service: the form it
// sends, the key, and what it makes of every kind of answer, hostile ones
// included.
#include "voice/service_transcription.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "peers/transcription_peer.h"
#include "testkit/json_profond.h"
#include "voice/wav.h"

using namespace std::chrono_literals;

namespace nerio {
namespace {

using Genre = Transcription::Genre;

// A second and a half of a voiced sound, loud enough to be speech.
std::vector<std::int16_t> phrase() {
  // At 16 kHz, 24000 samples make the second and a half; the form test expects the peer to count
  // the same number in the file it receives.
  std::vector<std::int16_t> e(24000);
  for (std::size_t i = 0; i < e.size(); ++i)
    e[i] = static_cast<std::int16_t>(6000 * std::sin(2 * std::numbers::pi * 180 * static_cast<double>(i) / 16000));
  return e;
}

OptionsTranscription options(const peers::TranscriptionPeer& pair) {
  OptionsTranscription o;
  o.adresse = pair.adresse() + "/";  // a trailing '/' as users type it
  // Short limits keep a failing exchange from stalling the suite; tests about time override the
  // total.
  o.delai_connexion = 2s;
  o.delai_donnees = 2s;
  o.delai_total = 3s;
  return o;
}

TEST(ServiceTranscription, envoie_le_formulaire_attendu_et_rend_le_texte) {
  // The blank in front and the newline at the end are there to be trimmed by the client.
  peers::TranscriptionPeer pair(" Quelle heure est-il ?\n");
  pair.attendre_langue("de");
  const auto t = transcrire_par_service(phrase(), 16000, "de", options(pair));
  ASSERT_EQ(t.genre, Genre::Reconnu) << t.raison;
  EXPECT_EQ(t.texte, "Quelle heure est-il ?");  // trimmed; lower-casing is the caller's
  const auto r = pair.requetes();
  ASSERT_EQ(r.size(), 1u);
  // An empty string means that the peer found nothing wrong with the form, including the language
  // it was told to expect.
  EXPECT_EQ(r[0].probleme, "");
  EXPECT_EQ(r[0].modele, "whisper-1");
  EXPECT_EQ(r[0].format, "json");
  EXPECT_EQ(r[0].type_fichier, "audio/wav");
  EXPECT_EQ(r[0].echantillons, 24000u);
  EXPECT_EQ(r[0].autorisation, "");  // no key: no header
}

TEST(ServiceTranscription, cle_et_modele_choisis) {
  peers::TranscriptionPeer pair("Bonjour", "sk-audio-7f3a");
  auto o = options(pair);
  o.modele = "Systran/faster-whisper-small";
  // No key is set yet, so the peer refuses. It still records the request, which is why the
  // accepted one is r[1] below.
  EXPECT_EQ(transcrire_par_service(phrase(), 16000, "fr", o).genre, Genre::CleRefusee);
  o.cle = "sk-audio-7f3a";
  const auto t = transcrire_par_service(phrase(), 16000, "fr", o);
  EXPECT_EQ(t.genre, Genre::Reconnu) << t.raison;
  const auto r = pair.requetes();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].autorisation, "Bearer sk-audio-7f3a");
  EXPECT_EQ(r[1].modele, "Systran/faster-whisper-small");
  // This third request goes out without a key again; r was copied before it, so the count of two
  // above is not affected.
  EXPECT_EQ(verdict_transcription(transcrire_par_service(phrase(), 16000, "fr", options(pair)), o),
            "🔑 Clé refusée par le service (HTTP 401).");
}

// The body's shape matters as much as the status: a 404 with an HTML page is not an OpenAI-style
// service, while a 400 or 503 carrying an "error" member is a service reporting a failure, whether
// that member is an object with a message or a plain string.
TEST(ServiceTranscription, chaque_reponse_inattendue_a_son_genre) {
  struct Cas {
    const char* nom;
    int statut;
    std::string corps;
    Genre genre;
    std::string dans_la_raison;
  };
  const std::vector<Cas> cas = {
      {"texte vide", 200, R"({"text":"  "})", Genre::Rien, "rien reconnu"},
      {"pas du JSON", 200, "Bonjour", Genre::PasOpenAi, "« Bonjour »"},
      {"texte qui n'est pas une chaîne", 200, R"({"text":5})", Genre::PasOpenAi, "HTTP 200"},
      {"page d'un autre serveur", 404, "<html>Not Found</html>", Genre::PasOpenAi, "HTTP 404"},
      {"erreur OpenAI", 400, R"({"error":{"message":"model 'x' not found"}})", Genre::Erreur,
       "model 'x' not found"},
      {"UTF-8 invalide", 200, "{\"text\":\"caf\xC3\"}", Genre::PasOpenAi, "HTTP 200"},
      {"texte de plus de mille points", 200, R"({"text":")" + std::string(1001, 'a') + R"("})",
       Genre::PasOpenAi, "HTTP 200"},
      {"JSON trop imbriqué", 200, R"({"text":"a","x":)" + test::tableaux_imbriques(1000) + "}", Genre::PasOpenAi,
       "HTTP 200"},
      {"service surchargé", 503, R"({"error":"busy"})", Genre::Erreur, "busy"},
  };
  peers::TranscriptionPeer pair;
  for (const auto& c : cas) {
    // One peer serves the whole table, so its answer is replaced before each request.
    pair.repondre(c.statut, c.corps);
    const auto t = transcrire_par_service(phrase(), 16000, "fr", options(pair));
    EXPECT_EQ(t.genre, c.genre) << c.nom;
    EXPECT_NE(t.raison.find(c.dans_la_raison), std::string::npos) << c.nom << ": " << t.raison;
    // No partial text may come with a failure: the 1001-letter answer, for instance, is refused
    // whole and not cut to a thousand.
    EXPECT_TRUE(t.texte.empty()) << c.nom;
  }
}

TEST(ServiceTranscription, caracteres_de_controle_deviennent_des_blancs) {
  peers::TranscriptionPeer pair("quelle\x1b[2J heure\u202e est-il");
  const auto t = transcrire_par_service(phrase(), 16000, "fr", options(pair));
  ASSERT_EQ(t.genre, Genre::Reconnu);
  EXPECT_EQ(t.texte.find('\x1b'), std::string::npos);
  EXPECT_EQ(t.texte.find("\u202e"), std::string::npos);
  // Each control character becomes exactly one blank. The rest of the escape sequence stays as
  // plain text, and the direction override next to an existing space gives the two blanks before
  // "est-il".
  EXPECT_EQ(t.texte, "quelle [2J heure  est-il");
}

TEST(ServiceTranscription, corps_geant_coupe_a_la_borne) {
  peers::TranscriptionPeer pair;
  pair.repondre_geant(peers::CorpsGeant::SANS_FIN);
  const auto t = transcrire_par_service(phrase(), 16000, "fr", options(pair));
  EXPECT_EQ(t.genre, Genre::PasOpenAi);
  // The answer has no end, so only the client closing the connection stops it. The count is of
  // bytes sent by the peer, which can run ahead of what the client read.
  EXPECT_LT(pair.envoi_geant().octets.load(), 64u << 20);
}

TEST(ServiceTranscription, service_lent_ou_absent_injoignable_a_temps) {
  {
    peers::TranscriptionPeer pair;
    pair.retarder(20s);
    auto o = options(pair);
    // Below the 2 s data limit, so the total limit is the one that ends the wait.
    o.delai_total = 300ms;
    const auto debut = std::chrono::steady_clock::now();
    const auto t = transcrire_par_service(phrase(), 16000, "fr", o);
    EXPECT_EQ(t.genre, Genre::Injoignable);
    // Well under the peer's 20 s delay, which shows that the client gave up by itself, with slack
    // for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - debut, 10s);
  }
  OptionsTranscription o;
  o.adresse = "http://127.0.0.1:9/v1";
  const auto t = transcrire_par_service(phrase(), 16000, "fr", o);
  EXPECT_EQ(t.genre, Genre::Injoignable);
  EXPECT_EQ(verdict_transcription(t, o), "❌ Service injoignable : connexion refusée (rien n'écoute à cette adresse).");
}

TEST(ServiceTranscription, frontiere_absente_du_fichier) {
  // The text already holds two numbered boundaries, so the function must come up with another; a
  // boundary found inside the file would end its part of the form early.
  const std::string wav = "RIFF----neria-formulaire-0 et ----neria-formulaire-1";
  const std::string f = frontiere_pour(wav);
  EXPECT_EQ(wav.find(f), std::string::npos);
  const std::string corps = corps_transcription(wav, "", "fr", f);
  // The closing delimiter is the boundary plus six characters, two dashes on each side and CRLF;
  // this position means that nothing follows it.
  EXPECT_EQ(corps.rfind("--" + f + "--\r\n"), corps.size() - f.size() - 6);
}

TEST(ServiceTranscription, presets_retrouves_par_adresse_et_modele) {
  EXPECT_EQ(preset_transcription("http://127.0.0.1:8080/v1/", ""), 0u);
  EXPECT_EQ(preset_transcription("http://127.0.0.1:8000/v1", "Systran/faster-whisper-small"), 1u);
  // Same address as the first preset: the model name alone tells them apart.
  EXPECT_EQ(preset_transcription("http://127.0.0.1:8080/v1", "whisper-1"), 2u);
  // An address matching no preset falls back to the last entry.
  EXPECT_EQ(preset_transcription("http://10.0.0.2:9000/v1", ""), std::size(PRESETS_TRANSCRIPTION) - 1);
}

}  // namespace
}  // namespace nerio
