#include "voice/speech_input.h"

#include <gtest/gtest.h>

#include <future>
#include <numbers>
#include <random>

#include "core/console.h"
#include "peers/speech_peer.h"
#include "peers/transcription_peer.h"
#include "platform/autostart.h"
#include "testkit/env.h"
#include "testkit/json_profond.h"
#include "testkit/temp_dir.h"
#include "voice/audio_env.h"
#include "voice/flac.h"
#include "voice/phrase_detector.h"
#include "voice/speech_output.h"
#include "voice/wav.h"
#include "voice/web_speech.h"

using namespace std::chrono_literals;

namespace nerio {
namespace {

constexpr int F = 16000;

// ------------------------------------------------------------------ synthetic clips

// A clip built piece by piece: quiet (with optional noise) and voiced bursts.
class Clip {
 public:
  explicit Clip(double bruit_rms = 0) : bruit_(bruit_rms) {}
  Clip& silence(double s) { return ajouter(s, 0); }
  Clip& voix(double s, double amplitude = 6000) { return ajouter(s, amplitude); }
  std::vector<std::int16_t> e;

 private:
  Clip& ajouter(double s, double amplitude) {
    const auto n = static_cast<std::size_t>(s * F);
    std::normal_distribution<double> bruit(0, bruit_ > 0 ? bruit_ : 1);
    for (std::size_t i = 0; i < n; ++i) {
      // A vowel-like sound: 180 Hz fundamental with two harmonics.
      const double t = static_cast<double>(e.size()) / F;
      double v = amplitude * (0.6 * std::sin(2 * std::numbers::pi * 180 * t) +
                              0.3 * std::sin(2 * std::numbers::pi * 360 * t) +
                              0.1 * std::sin(2 * std::numbers::pi * 720 * t));
      if (bruit_ > 0) v += bruit(alea_);
      e.push_back(static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0)));
    }
    return *this;
  }
  double bruit_;
  std::mt19937 alea_{42};
};

struct CasPhrase {
  const char* nom;
  std::vector<std::int16_t> clip;
  std::optional<std::pair<double, double>> attendu;  // start and end in seconds
};

TEST(DetecteurPhrase, table_des_cas) {
  const std::vector<CasPhrase> cas = {
      {"phrase après une seconde de silence", Clip().silence(1).voix(1).silence(3).e, {{0.7, 2.25}}},
      {"phrase dès le début", Clip().voix(1).silence(4).e, {{0.0, 1.25}}},
      {"commence juste avant 3 s", Clip().silence(2.9).voix(1).silence(1.1).e, {{2.6, 4.15}}},
      {"commence après 3 s", Clip().silence(3.2).voix(1.5).silence(0.3).e, std::nullopt},
      {"silence complet", Clip().silence(5).e, std::nullopt},
      {"courte pause gardée dans la phrase",
       Clip().silence(1).voix(0.5).silence(0.5).voix(0.5).silence(2.5).e,
       {{0.7, 2.75}}},
      {"pause de plus de 0,8 s finit la phrase",
       Clip().silence(1).voix(0.5).silence(1.2).voix(0.5).silence(1.8).e,
       {{0.7, 1.75}}},
      {"phrase jusqu'au bout du clip", Clip().silence(1).voix(4).e, {{0.7, 5.0}}},
      {"un clic n'est pas une phrase", Clip().silence(0.5).voix(0.04).silence(3).voix(1).silence(0.46).e,
       std::nullopt},
      {"clic puis vraie phrase",
       Clip().silence(0.5).voix(0.04).silence(1).voix(1).silence(2.46).e,
       {{1.24, 2.79}}},
      {"pièce bruyante: le seuil suit le bruit",
       Clip(800).silence(1.5).voix(1).silence(2.5).e,
       {{1.2, 2.75}}},
      {"parole faible dans une pièce calme", Clip(30).silence(1).voix(1, 600).silence(3).e, {{0.7, 2.25}}},
      {"clip vide", {}, std::nullopt},
  };
  for (const auto& c : cas) {
    const auto p = detecter_phrase(c.clip, F);
    ASSERT_EQ(p.has_value(), c.attendu.has_value()) << c.nom;
    if (!p) continue;
    EXPECT_NEAR(static_cast<double>(p->debut) / F, c.attendu->first, 0.041) << c.nom;
    EXPECT_NEAR(static_cast<double>(p->fin) / F, c.attendu->second, 0.041) << c.nom;
  }
}

TEST(DetecteurPhrase, bruit_sans_parole_ne_declenche_rien) {
  EXPECT_FALSE(detecter_phrase(Clip(1500).silence(5).e, F));
}

// ------------------------------------------------------------------ clip formats

TEST(ClipWav, en_tete_et_aller_retour) {
  const std::vector<std::int16_t> e = {0, 1, -1, 32767, -32768, 1234};
  const std::string wav = wav_en_memoire(e, F);
  ASSERT_EQ(wav.size(), 44 + 2 * e.size());
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(std::string(wav.data() + 24, 4), std::string("\x80\x3e\x00\x00", 4));  // 16000 Hz
  EXPECT_EQ(std::string(wav.data() + 28, 4), std::string("\x00\x7d\x00\x00", 4));  // bytes per second
  EXPECT_EQ(std::string(wav.data() + 44, 4), std::string("\x00\x00\x01\x00", 4));  // little-endian samples
  const auto clip = lire_wav(wav);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->frequence, F);
  EXPECT_EQ(clip->echantillons, e);

  std::string stereo = wav;
  stereo[22] = 2;
  EXPECT_FALSE(lire_wav(stereo));
  EXPECT_FALSE(lire_wav(wav.substr(0, 30)));
  EXPECT_FALSE(lire_wav("RIFX" + wav.substr(4)));
}

TEST(ClipFlac, se_decode_a_l_identique) {
  const auto e = Clip(200).silence(0.3).voix(0.7).e;
  const auto flac = encoder_flac(e, F);
  ASSERT_TRUE(flac);
  EXPECT_EQ(flac->substr(0, 4), "fLaC");
  EXPECT_LT(flac->size(), e.size() * 2);
  const auto d = peers::decoder_flac(*flac);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->frequence, F);
  EXPECT_EQ(d->canaux, 1);
  EXPECT_EQ(d->echantillons, e);
}

TEST(Base64, vecteurs_de_reference) {
  const std::vector<std::pair<std::string, std::string>> cas = {{"", ""},
                                                                {"f", "Zg=="},
                                                                {"fo", "Zm8="},
                                                                {"foo", "Zm9v"},
                                                                {"foob", "Zm9vYg=="},
                                                                {"fooba", "Zm9vYmE="},
                                                                {"foobar", "Zm9vYmFy"},
                                                                {std::string("\xff\xfe\x00", 3), "//4A"}};
  for (const auto& [entree, attendu] : cas) EXPECT_EQ(base64(entree), attendu) << attendu;
}

// ------------------------------------------------------------------ recognition client

TEST(Transcription, reponses_du_service) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cas = {
      {R"({"results":[{"alternatives":[{"transcript":"Ouvre YouTube","confidence":0.9},{"transcript":"non"}]}]})",
       "Ouvre YouTube"},
      {R"({"results":[{"alternatives":[{"transcript":" quelle heure est-il"}]},{"alternatives":[{"transcript":"x"}]}]})",
       "quelle heure est-il"},
      {R"({})", std::nullopt},  // nothing recognised
      {R"({"results":[]})", std::nullopt},
      {R"({"results":[{"alternatives":[]}]})", std::nullopt},
      {R"({"results":[{"alternatives":[{"transcript":""}]}]})", std::nullopt},
      {R"({"results":[{"alternatives":[{"transcript":42}]}]})", std::nullopt},
      {R"({"results":[{"alternatives":[{"confidence":1}]}]})", std::nullopt},
      {R"([1,2])", std::nullopt},
      {"pas du json", std::nullopt},
      // Nested past the JSON bound: refused whole, whatever it holds.
      {R"({"results":[{"alternatives":[{"transcript":"oui"}]}],"x":)" + test::tableaux_imbriques(300) + "}",
       std::nullopt},
  };
  for (const auto& [corps, attendu] : cas)
    EXPECT_EQ(transcription_depuis_reponse(corps), attendu) << corps.substr(0, 80);
}

class Client : public ::testing::Test {
 protected:
  OptionsReconnaissance options() {
    OptionsReconnaissance o;
    o.api_key = pair_.cle();
    o.url = pair_.url();
    o.delai_connexion = 2000ms;
    o.delai_donnees = 2000ms;
    return o;
  }
  std::vector<std::int16_t> phrase_ = Clip(50).silence(0.3).voix(0.8).silence(0.25).e;
  peers::SpeechPeer pair_;
};

TEST_F(Client, envoie_flac_locale_et_cle_et_rend_la_transcription) {
  pair_.attendre_locale("de-DE");
  EXPECT_EQ(reconnaitre_phrase(phrase_, F, "de-DE", options()), "OUVRE YOUTUBE");
  const auto r = pair_.requetes();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].probleme, "");
  EXPECT_EQ(r[0].encodage, "FLAC");
  EXPECT_EQ(r[0].locale, "de-DE");
  EXPECT_EQ(r[0].echantillons, phrase_.size());
}

TEST_F(Client, la_cle_part_dans_un_en_tete_jamais_dans_l_adresse) {
  peers::SpeechPeer pair("OK", "a b&c=d/é");
  auto o = options();
  o.api_key = pair.cle();
  o.url = pair.url();
  EXPECT_EQ(reconnaitre_phrase(phrase_, F, "fr-FR", o), "OK");
  ASSERT_EQ(pair.requetes().size(), 1u);
  EXPECT_EQ(pair.requetes()[0].cle, "a b&c=d/é");
  EXPECT_FALSE(pair.requetes()[0].cle_dans_l_adresse);
}

TEST_F(Client, chaque_echec_donne_rien) {
  auto sans_cle = options();
  sans_cle.api_key.clear();
  EXPECT_EQ(reconnaitre_phrase(phrase_, F, "fr-FR", sans_cle), std::nullopt);
  EXPECT_TRUE(pair_.requetes().empty()) << "nothing is sent without a key";

  auto mauvaise_cle = options();
  mauvaise_cle.api_key = "autre";
  EXPECT_EQ(reconnaitre_phrase(phrase_, F, "fr-FR", mauvaise_cle), std::nullopt);

  EXPECT_EQ(reconnaitre_phrase(phrase_, F, "en-US", options()), std::nullopt)
      << "the peer expects fr-FR: 400";

  const std::vector<std::pair<int, std::string>> reponses = {
      {500, R"({"error":{"code":500}})"}, {200, "{}"}, {200, "pas du json"}, {429, ""}, {301, ""}};
  for (const auto& [statut, corps] : reponses) {
    pair_.repondre(statut, corps);
    EXPECT_EQ(reconnaitre_phrase(phrase_, F, "fr-FR", options()), std::nullopt) << statut << " " << corps;
  }

  pair_.repondre(0, "");
  pair_.retarder(1500ms);
  auto impatient = options();
  impatient.delai_donnees = 200ms;
  EXPECT_EQ(reconnaitre_phrase(phrase_, F, "fr-FR", impatient), std::nullopt);

  auto injoignable = options();
  injoignable.url = "http://127.0.0.1:1/v1/speech:recognize";
  EXPECT_EQ(reconnaitre_phrase(phrase_, F, "fr-FR", injoignable), std::nullopt);
}

// A transcript past the client's bound recognises nothing; the transfer
// stops soon after it, whatever the peer goes on sending.
TEST_F(Client, reponse_au_dela_de_la_borne_donne_rien) {
  constexpr std::uint64_t MO = 1 << 20;
  for (const std::uint64_t taille : {std::uint64_t{64} * MO, peers::CorpsGeant::SANS_FIN}) {
    pair_.repondre_geant(taille);
    const auto t = reconnaitre_phrase(phrase_, F, "fr-FR", options());
    EXPECT_FALSE(t.has_value()) << taille << ": " << (t ? t->size() : 0) << " bytes";
  }
  EXPECT_LT(pair_.envoi_geant().octets, 64 * MO);
  pair_.repondre_geant(CORPS_MAX_RECONNAISSANCE / 2);
  const auto t = reconnaitre_phrase(phrase_, F, "fr-FR", options());
  ASSERT_TRUE(t.has_value());
  EXPECT_GT(t->size(), CORPS_MAX_RECONNAISSANCE / 2 - 200);
}

// ------------------------------------------------------------------ options

TEST(OptionsEcoute, depuis_l_environnement) {
  {
    test::VariableEnv cle("GOOGLE_SPEECH_API_KEY", nullptr);
    test::VariableEnv url("NERIA_SPEECH_URL", nullptr);
    const auto o = SpeechInput::options_depuis_env();
    EXPECT_EQ(o.api_key, "");
    EXPECT_EQ(o.url, "https://speech.googleapis.com/v1/speech:recognize");
  }
  test::VariableEnv cle("GOOGLE_SPEECH_API_KEY", " k-123 ");
  test::VariableEnv url("NERIA_SPEECH_URL", "http://127.0.0.1:9/v1/speech:recognize");
  const auto o = SpeechInput::options_depuis_env();
  EXPECT_EQ(o.api_key, "k-123");
  EXPECT_EQ(o.url, "http://127.0.0.1:9/v1/speech:recognize");
}

// ------------------------------------------------------------------ ecouter, end to end

class Ecouter : public ::testing::Test {
 protected:
  Ecouter() : settings_(dossier_ / "config.json", config_par_defaut()) {}

  void SetUp() override {
    if (!test::serveur_audio_de_test()) GTEST_SKIP() << "needs scripts/with-test-env";
    verrou_.emplace();
  }
  SpeechInput entree() {
    return SpeechInput(settings_, options_ ? *options_ : SpeechInput::Options{pair_.cle(), pair_.url()});
  }
  void regler(const std::string& cle, Valeur v) {
    console_vers(nullptr);
    ASSERT_TRUE(settings_.modifier_config(cle, std::move(v)));
    console_vers(&std::cout);
  }

  // Runs ecouter(duree) while `audio` is fed to the microphone once the
  // recorder is connected; the feed is padded so that the read completes.
  std::string ecouter_avec(std::vector<std::int16_t> audio, double duree = 5, bool completer = true) {
    const std::string d = dossier_.path().string();
    const int avant = test::enregistreurs_connectes(d);
    auto micro = entree();
    auto resultat = std::async(std::launch::async, [&micro, duree] { return micro.ecouter(duree); });
    EXPECT_TRUE(test::attendre_enregistreur(d, avant + 1, 5s)) << "the recorder never connected";
    if (completer) audio.resize(static_cast<std::size_t>((duree + 2) * F), 0);
    test::ecrire_dans_le_micro(audio, 5s);
    if (resultat.wait_for(12s) != std::future_status::ready) {
      ADD_FAILURE() << "ecouter hung";
      std::abort();  // a hung capture cannot be abandoned safely
    }
    return resultat.get();
  }

  std::vector<std::int16_t> parole(const std::string& phrase, double silence_avant) {
    auto p = test::parole_synthetique(dossier_.path().string(), phrase);
    EXPECT_GT(p.size(), static_cast<std::size_t>(F / 2)) << "espeak-ng or sox did not produce speech";
    std::vector<std::int16_t> audio(static_cast<std::size_t>(silence_avant * F), 0);
    audio.insert(audio.end(), p.begin(), p.end());
    return audio;
  }

  std::optional<test::VerrouAudio> verrou_;
  std::optional<SpeechInput::Options> options_;
  test::TempDir dossier_;
  Settings settings_;
  peers::SpeechPeer pair_{"OUVRE YOUTUBE"};
};

// The key held to talk is let go: the recording ends there, long before its
// length, and the phrase said so far is recognised.
TEST_F(Ecouter, finir_phrase_termine_l_enregistrement_avec_ce_qui_a_ete_dit) {
  const std::string d = dossier_.path().string();
  const int avant = test::enregistreurs_connectes(d);
  auto micro = entree();
  auto resultat = std::async(std::launch::async, [&micro] { return micro.ecouter(60); });
  ASSERT_TRUE(test::attendre_enregistreur(d, avant + 1, 5s));
  auto audio = parole("ouvre youtube", 0.5);
  audio.resize(audio.size() + F, 0);  // a second of quiet after the phrase, then nothing more
  ASSERT_TRUE(test::ecrire_dans_le_micro(audio, 5s));
  std::this_thread::sleep_for(500ms);
  micro.finir_phrase();
  if (resultat.wait_for(12s) != std::future_status::ready) {
    ADD_FAILURE() << "ecouter went on after finir_phrase";
    std::abort();
  }
  EXPECT_EQ(resultat.get(), "ouvre youtube");
  // The next recording is not cut short by the earlier end.
  EXPECT_EQ(ecouter_avec(parole("ouvre youtube", 1.0)), "ouvre youtube");
}

// A tap: nobody says when the phrase ends, so its ending pause does. The feed
// stops a second after the phrase; without the pause the recording could
// only end at its 60 s bound.
TEST_F(Ecouter, apres_un_appui_court_la_fin_de_la_phrase_termine_l_enregistrement) {
  const std::string d = dossier_.path().string();
  const int avant = test::enregistreurs_connectes(d);
  auto micro = entree();
  micro.finir_avec_la_phrase();
  const auto debut = std::chrono::steady_clock::now();
  auto resultat = std::async(std::launch::async, [&micro] { return micro.ecouter(60); });
  ASSERT_TRUE(test::attendre_enregistreur(d, avant + 1, 5s));
  auto audio = parole("ouvre youtube", 0.5);
  audio.resize(audio.size() + F, 0);
  ASSERT_TRUE(test::ecrire_dans_le_micro(audio, 5s));
  if (resultat.wait_for(12s) != std::future_status::ready) {
    ADD_FAILURE() << "the recording went on after the phrase";
    std::abort();
  }
  EXPECT_EQ(resultat.get(), "ouvre youtube");
  EXPECT_LT(std::chrono::steady_clock::now() - debut, 12s);
  // Spent on that recording: the next one waits for its 2 s, which this
  // feed never fills, and gives up empty (after its deadline of 5 s).
  EXPECT_EQ(ecouter_avec(Clip().silence(0.25).voix(0.5).silence(0.9).e, 2, false), "")
      << "the second recording ended with its phrase too";
}

// The voice goes quiet before the microphone opens and stays so until the
// recording ends; what was asked meanwhile is read afterwards.
TEST_F(Ecouter, la_voix_se_tait_pendant_l_ecoute) {
  struct Moteur : SpeechEngine {
    std::atomic<int>* lus;
    explicit Moteur(std::atomic<int>* l) : lus(l) {}
    std::vector<VoixInstallee> voix() override { return {}; }
    void choisir_voix(const std::string&) override {}
    void regler_vitesse(double) override {}
    void regler_volume(double) override {}
    void dire(std::string_view) override {
      ++*lus;
      for (int i = 0; i < 5000 && !coupe(); ++i) std::this_thread::sleep_for(1ms);
    }
    void arreter() override {}
  };
  auto* lus = new std::atomic<int>(0);  // the worker may outlive the test by a little
  SpeechOutput voix(settings_, [lus] { return std::make_unique<Moteur>(lus); });
  voix.parler("une longue réponse");
  for (int i = 0; i < 500 && *lus == 0; ++i) std::this_thread::sleep_for(1ms);
  ASSERT_EQ(*lus, 1);

  const std::string d = dossier_.path().string();
  const int avant = test::enregistreurs_connectes(d);
  auto micro = entree();
  micro.taire_pendant_l_ecoute(&voix);
  auto resultat = std::async(std::launch::async, [&micro] { return micro.ecouter(2); });
  ASSERT_TRUE(test::attendre_enregistreur(d, avant + 1, 5s));
  EXPECT_TRUE(voix.attendre_silence(0ms)) << "the microphone opened while the voice spoke";
  voix.parler("pendant l'écoute");
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(*lus, 1) << "the voice spoke into the open microphone";
  auto audio = Clip().silence(0.25).voix(0.5).e;
  audio.resize(4 * F, 0);
  ASSERT_TRUE(test::ecrire_dans_le_micro(audio, 5s));
  ASSERT_EQ(resultat.wait_for(12s), std::future_status::ready);
  EXPECT_EQ(resultat.get(), "ouvre youtube");
  for (int i = 0; i < 2000 && *lus < 2; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(*lus, 2);
  voix.arreter();
}

TEST_F(Ecouter, phrase_dite_reconnue_en_minuscules) {
  const auto audio = parole("ouvre youtube", 1.0);
  EXPECT_EQ(ecouter_avec(audio), "ouvre youtube");
  const auto r = pair_.requetes();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].probleme, "");
  EXPECT_EQ(r[0].locale, "fr-FR");
  EXPECT_EQ(r[0].frequence, F);
  // Only the phrase is sent: the speech plus its lead-in and ending, not the clip.
  const double secondes = static_cast<double>(r[0].echantillons) / F;
  const double parole_s = static_cast<double>(audio.size()) / F - 1.0;
  EXPECT_GT(secondes, parole_s * 0.6);
  EXPECT_LT(secondes, parole_s + 0.8);
}

TEST_F(Ecouter, locale_de_la_langue_choisie) {
  const std::vector<std::pair<std::string, std::string>> cas = {{"en", "en-US"}, {"xx", "fr-FR"}};
  const auto audio = parole("ouvre youtube", 1.0);
  for (const auto& [langue, locale] : cas) {
    regler("langue", langue);
    pair_.attendre_locale(locale);
    EXPECT_EQ(ecouter_avec(audio), "ouvre youtube") << langue;
    ASSERT_FALSE(pair_.requetes().empty());
    EXPECT_EQ(pair_.requetes().back().locale, locale);
  }
}

// reconnaissance "service": the phrase goes to the transcription service with
// the language's code and the stored key, never to Google, and comes back in
// lower case; a service that fails gives nothing, with the reason.
TEST_F(Ecouter, service_de_transcription_choisi) {
  peers::TranscriptionPeer service(" Quelle Heure Est-Il ?", "sk-audio-51");
  regler("reconnaissance", "service");
  regler("reconnaissance_adresse", service.adresse());
  options_ = SpeechInput::Options{pair_.cle(), pair_.url()};
  options_->cle_service = [] { return std::string("sk-audio-51"); };
  const auto audio = parole("quelle heure est-il", 1.0);
  for (const auto& [langue, code] : std::vector<std::pair<std::string, std::string>>{{"en", "en"}, {"xx", "fr"}}) {
    regler("langue", langue);
    service.attendre_langue(code);
    EXPECT_EQ(ecouter_avec(audio), "quelle heure est-il ?") << langue;
    ASSERT_FALSE(service.requetes().empty());
    EXPECT_EQ(service.requetes().back().langue, code);
    EXPECT_EQ(service.requetes().back().probleme, "");
  }
  EXPECT_TRUE(pair_.requetes().empty());

  regler("reconnaissance_modele", "inconnu");
  service.repondre(404, R"({"error":{"message":"model 'inconnu' not found"}})");
  const std::string d = dossier_.path().string();
  const int avant = test::enregistreurs_connectes(d);
  auto micro = entree();
  auto resultat = std::async(std::launch::async, [&micro] { return micro.ecouter_en_detail(3); });
  ASSERT_TRUE(test::attendre_enregistreur(d, avant + 1, 5s));
  auto tampon = audio;
  tampon.resize(5 * F, 0);
  test::ecrire_dans_le_micro(tampon, 5s);
  ASSERT_EQ(resultat.wait_for(12s), std::future_status::ready);
  const auto ecoute = resultat.get();
  EXPECT_EQ(ecoute.texte, "");
  EXPECT_NE(ecoute.raison.find("model 'inconnu' not found"), std::string::npos) << ecoute.raison;
}

TEST_F(Ecouter, duree_en_secondes_fraction_d_echantillon_abandonnee) {
  // The voice lasts past the end of the recording, so the phrase sent is the
  // whole recording: exactly duree x 16000 samples.
  const std::vector<std::pair<double, std::size_t>> cas = {{2, 32000}, {1.5, 24000}, {1.50003125, 24000}};
  for (const auto& [duree, echantillons] : cas) {
    const auto avant = pair_.requetes().size();
    EXPECT_EQ(ecouter_avec(Clip().silence(0.25).voix(duree).e, duree), "ouvre youtube") << duree;
    ASSERT_EQ(pair_.requetes().size(), avant + 1) << duree;
    EXPECT_EQ(pair_.requetes().back().echantillons, echantillons) << duree;
  }
}

TEST_F(Ecouter, silence_pendant_trois_secondes_donne_rien) {
  EXPECT_EQ(ecouter_avec(parole("ouvre youtube", 3.5)), "");
  EXPECT_TRUE(pair_.requetes().empty());
}

TEST_F(Ecouter, ecoute_coupee_n_enregistre_rien) {
  regler("ecoute_auto", false);
  auto micro = entree();
  auto resultat = std::async(std::launch::async, [&micro] { return micro.ecouter(5); });
  // Without recording there is no five-second wait for audio that never comes.
  ASSERT_EQ(resultat.wait_for(3s), std::future_status::ready);
  EXPECT_EQ(resultat.get(), "");
  EXPECT_EQ(test::enregistreurs_connectes(dossier_.path().string()), 0);
}

TEST_F(Ecouter, micro_muet_abandonne_sans_bloquer) {
  // Half a second of audio, then nothing: the read must give up on its own.
  EXPECT_EQ(ecouter_avec(std::vector<std::int16_t>(F / 2, 100), 2, false), "");
  EXPECT_TRUE(pair_.requetes().empty());
}

TEST_F(Ecouter, service_qui_refuse_donne_rien) {
  pair_.repondre(503, R"({"error":{"code":503}})");
  EXPECT_EQ(ecouter_avec(parole("ouvre youtube", 1.0)), "");
  EXPECT_EQ(pair_.requetes().size(), 1u);
}

// No audio server at all: runs in a child process, since PortAudio reads the
// device list once per initialisation.
TEST(EcouterSansServeur, DISABLED_enfant) {
  test::TempDir dossier;
  Settings settings(dossier / "config.json", config_par_defaut());
  peers::SpeechPeer pair;
  SpeechInput micro(settings, {pair.cle(), pair.url()});
  EXPECT_EQ(micro.ecouter(5), "");
  EXPECT_TRUE(pair.requetes().empty());
}

TEST(EcouterSansServeur, rend_un_texte_vide_vite) {
  test::TempDir dossier;
  const std::string socket = "unix:" + (dossier / "aucun-serveur").string();
  test::Processus enfant(
      {{platform::executable_courant().string(), "--gtest_filter=EcouterSansServeur.DISABLED_enfant",
        "--gtest_also_run_disabled_tests"},
       {"PULSE_SERVER=" + socket},
       std::nullopt,
       test::appareil_nul(),
       test::appareil_nul()});
  ASSERT_TRUE(enfant.lance());
  // Well under the five seconds a recording would take.
  EXPECT_EQ(enfant.attendre(4s), 0);
}

}  // namespace
}  // namespace nerio
