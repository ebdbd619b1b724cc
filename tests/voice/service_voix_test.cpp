#include "voice/service_voix.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>

#include "core/console.h"
#include "core/settings.h"
#include "peers/voix_peer.h"
#include "testkit/temp_dir.h"
#include "voice/speech_output.h"
#include "voice/wav.h"

using namespace std::chrono_literals;

namespace nerio {
namespace {

// What both engines did, seen from the test's thread.
struct Trace {
  // Guards the records below, written by the engines while a test may be reading them.
  std::mutex m;
  std::condition_variable cv;
  std::vector<int> frequences;      // one per clip opened
  std::vector<std::int16_t> joues;  // samples written
  int interruptions = 0;
  std::vector<std::string> systeme;  // texts the system engine spoke
  std::vector<std::string> echecs;   // reasons reported
};

// An audio output that plays nothing and keeps what it is given. It shares ownership of the trace,
// so the records outlive whichever of engine and test ends first.
class SortieTrace : public SortieAudio {
 public:
  explicit SortieTrace(std::shared_ptr<Trace> t) : t_(std::move(t)) {}
  void ouvrir(int frequence) override {
    std::lock_guard l(t_->m);
    t_->frequences.push_back(frequence);
  }
  void ecrire(std::span<const std::int16_t> e) override {
    std::lock_guard l(t_->m);
    // Copied, since a span does not own its samples. Nothing waits for real time here, so a clip
    // "plays" as fast as it is written.
    t_->joues.insert(t_->joues.end(), e.begin(), e.end());
  }
  void terminer() override {}
  void interrompre() noexcept override {
    std::lock_guard l(t_->m);
    ++t_->interruptions;
  }

 private:
  std::shared_ptr<Trace> t_;
};

// Stands for the system voice: it offers no voices, ignores the speed and volume, and records each
// text it is asked to say.
class SystemeTrace : public SpeechEngine {
 public:
  explicit SystemeTrace(std::shared_ptr<Trace> t) : t_(std::move(t)) {}
  std::vector<VoixInstallee> voix() override { return {}; }
  void choisir_voix(const std::string&) override {}
  void regler_vitesse(double) override {}
  void regler_volume(double) override {}
  void dire(std::string_view texte) override {
    // A text that has been cut must not count as spoken, or the tests on stopping would see a
    // fallback that nobody heard.
    if (coupe()) return;
    std::lock_guard l(t_->m);
    t_->systeme.emplace_back(texte);
  }
  void arreter() override {}

 private:
  std::shared_ptr<Trace> t_;
};

// A wave peaking at 8000, well inside 16 bits. The values are the same on every call, so what was
// played can be compared with what was sent sample by sample.
std::vector<std::int16_t> sinus(int n) {
  std::vector<std::int16_t> e(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    e[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(8000 * std::sin(i * 0.05));
  return e;
}

// Sets up a complete service configuration on a temporary settings file; tests then change only
// the setting they are about.
class ServiceVoixTest : public ::testing::Test {
 protected:
  ServiceVoixTest() : settings_(dossier_ / "config.json", config_par_defaut()) {
    regler("voix_moteur", "service");
    regler("voix_adresse", peer_.adresse());
    regler("voix_modele", "kokoro");
    regler("voix_nom", "ff_siwis");
    regler("volume", 1.0);  // the clip is played as sent
  }
  // Changes one setting with the console silenced, then sends the console back to std::cout. Tests
  // also call it after a SpeechOutput exists, to change what the next text uses.
  void regler(const std::string& cle, Valeur v) {
    console_vers(nullptr);
    ASSERT_TRUE(settings_.modifier_config(cle, std::move(v)));
    console_vers(&std::cout);
  }
  FabriqueMoteur fabrique(std::string cle = "") {
    return [t = trace_, cle, delai = delai_total_] {
      OptionsServiceVoix o;
      o.delai_connexion = 2s;
      // The same limit bounds the wait for data and the whole exchange, so shortening delai_total_
      // shortens both.
      o.delai_donnees = delai;
      o.delai_total = delai;
      o.cle = [cle](std::string_view) { return cle; };
      o.sur_echec = [t](const std::string& raison) {
        std::lock_guard l(t->m);
        t->echecs.push_back(raison);
      };
      return std::make_unique<ServiceVoix>(std::make_unique<SortieTrace>(t),
                                           std::make_unique<SystemeTrace>(t), std::move(o));
    };
  }

  static constexpr int FREQ = 22050;
  // Members are built in the order declared: the clip must exist before the peer that serves it,
  // and the directory before the settings file inside it.
  const std::vector<std::int16_t> clip_ = sinus(5000);
  peers::VoixPeer peer_{wav_en_memoire(clip_, FREQ), "cle-voix"};
  test::TempDir dossier_;
  Settings settings_;
  std::shared_ptr<Trace> trace_ = std::make_shared<Trace>();
  // Long on purpose: the test that stops a held request allows 10 s, so reaching silence by then
  // cannot be the work of this limit.
  std::chrono::milliseconds delai_total_{30000};
};

TEST_F(ServiceVoixTest, joue_le_clip_du_service_phrase_par_phrase_avec_la_cle) {
  SpeechOutput sortie(settings_, fabrique("cle-voix"));
  const auto tour = sortie.nouveau_tour();
  sortie.parler("Bonjour.", tour);
  sortie.parler("Il fait beau.", tour);
  ASSERT_TRUE(sortie.attendre_fin(20s));
  const auto r = peer_.requetes();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].texte, "Bonjour.");
  EXPECT_EQ(r[1].texte, "Il fait beau.");
  for (const auto& q : r) {
    EXPECT_EQ(q.probleme, "");
    EXPECT_EQ(q.modele, "kokoro");
    EXPECT_EQ(q.nom, "ff_siwis");
    EXPECT_EQ(q.autorisation, "Bearer cle-voix");
  }
  std::lock_guard l(trace_->m);
  // One clip opened per sentence, at the rate given by the WAV and not a fixed one.
  EXPECT_EQ(trace_->frequences, (std::vector<int>{FREQ, FREQ}));
  std::vector<std::int16_t> deux = clip_;
  deux.insert(deux.end(), clip_.begin(), clip_.end());
  // Sample for sample the clip twice over, so nothing was resampled, scaled, lost or added between
  // the two sentences.
  EXPECT_EQ(trace_->joues, deux);
  EXPECT_TRUE(trace_->systeme.empty());
  EXPECT_TRUE(trace_->echecs.empty());
}

TEST_F(ServiceVoixTest, moteur_systeme_choisi_le_service_n_est_pas_appele) {
  regler("voix_moteur", "systeme");
  SpeechOutput sortie(settings_, fabrique("cle-voix"));
  sortie.parler("Bonjour.");
  ASSERT_TRUE(sortie.attendre_fin(20s));
  // The service's address and key are still set; the choice of engine alone must keep any request
  // from leaving.
  EXPECT_TRUE(peer_.requetes().empty());
  std::lock_guard l(trace_->m);
  EXPECT_EQ(trace_->systeme, (std::vector<std::string>{"Bonjour."}));
  EXPECT_TRUE(trace_->joues.empty());
}

TEST_F(ServiceVoixTest, arret_pendant_la_requete_la_termine_et_rien_de_la_reponse_n_est_dit) {
  peer_.retenir();
  SpeechOutput sortie(settings_, fabrique("cle-voix"));
  const auto tour = sortie.nouveau_tour();
  sortie.parler("Première phrase.", tour);
  // Waits until the peer has the request; stopping earlier could cut the text before anything was
  // sent, and the abandoned exchange would not be tested.
  ASSERT_TRUE(peer_.attendre_requete(1, 10s));
  sortie.arreter();
  // The request is held by the peer for good: only abandoning it ends the
  // text before the 30 s deadline.
  EXPECT_TRUE(sortie.attendre_silence(10s));
  // Carries the same turn as the sentence that was cut, so it must be dropped without a request;
  // the sentence below without that turn is a new reply and is spoken.
  sortie.parler("Phrase suivante de la même réponse.", tour);
  peer_.liberer();
  sortie.parler("Autre réponse.");
  ASSERT_TRUE(sortie.attendre_fin(20s));
  const auto r = peer_.requetes();
  // The abandoned request and the one for the later reply; the dropped sentence left none.
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].texte, "Autre réponse.");
  std::lock_guard l(trace_->m);
  EXPECT_EQ(trace_->joues, clip_) << "only the later reply is played";
  EXPECT_TRUE(trace_->systeme.empty()) << "a cut is no failure: the system voice stays silent";
  EXPECT_TRUE(trace_->echecs.empty());
}

TEST_F(ServiceVoixTest, arret_pendant_la_lecture_coupe_le_clip) {
  // A long clip (many pieces): the cut lands while it plays.
  SpeechOutput sortie(settings_, fabrique("cle-voix"));
  // Ten minutes of sound, 22050 * 600 = 13,230,000 samples, so that the stop comes long before the
  // end even though the output does not wait for real time.
  peers::VoixPeer long_peer{wav_en_memoire(sinus(FREQ * 600), FREQ), "cle-voix"};
  regler("voix_adresse", long_peer.adresse());
  sortie.parler("Longue phrase.");
  // Poll for the first samples, then cut.
  for (int i = 0; i < 2000; ++i) {
    {
      // The lock is held only for the look, in its own scope; keeping it through the sleep would
      // block the output that the loop is waiting for.
      std::lock_guard l(trace_->m);
      if (!trace_->joues.empty()) break;
    }
    std::this_thread::yield();
    std::this_thread::sleep_for(1ms);
  }
  sortie.arreter();
  ASSERT_TRUE(sortie.attendre_silence(10s));
  std::lock_guard l(trace_->m);
  // Also catches the loop running out of its 2000 tries before a single sample was played.
  EXPECT_FALSE(trace_->joues.empty());
  EXPECT_LT(trace_->joues.size(), static_cast<std::size_t>(FREQ) * 600);
  EXPECT_GE(trace_->interruptions, 1);
}

// One way for the service to fail: what the peer answers, and the words the user must find in the
// explanation.
struct CasEchec {
  const char* nom;
  int statut;  // 0: the service is not there
  std::string corps;
  std::string type;
  std::string raison;  // a part of the reason reported
};

TEST_F(ServiceVoixTest, service_en_echec_la_voix_systeme_prend_le_relais_et_dit_pourquoi_une_fois) {
  const std::vector<CasEchec> cas = {
      {"cle", 401, R"({"error":{"message":"Invalid API key"}})", "application/json",
       "clé refusée (HTTP 401)"},
      {"refus", 400, R"({"error":{"message":"voice not found"}})", "application/json", "voice not found"},
      {"html", 502, "<html>bad gateway</html>", "text/html", "refus (HTTP 502)"},
      {"pas_un_wav", 200, "RIFF n'importe quoi", "audio/wav", "audio illisible"},
      {"stereo_vide", 200, "", "audio/wav", "audio illisible"},
      {"injoignable", 0, "", "", "injoignable"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    // A fresh trace per case, set before the factory copies it, so the single report expected
    // below cannot come from an earlier case.
    trace_ = std::make_shared<Trace>();
    if (c.statut == 0) {
      regler("voix_adresse", "http://127.0.0.1:1/v1");
    } else {
      regler("voix_adresse", peer_.adresse());
      peer_.repondre(c.statut, c.corps, c.type);
    }
    SpeechOutput sortie(settings_, fabrique("cle-voix"));
    // Two sentences meet the same failure: both must be spoken by the system voice, but only the
    // first may report it.
    sortie.parler("Un.");
    sortie.parler("Deux.");
    ASSERT_TRUE(sortie.attendre_fin(20s));
    std::lock_guard l(trace_->m);
    EXPECT_EQ(trace_->systeme, (std::vector<std::string>{"Un.", "Deux."}));
    EXPECT_TRUE(trace_->joues.empty());
    ASSERT_EQ(trace_->echecs.size(), 1u) << "once per run of failures";
    EXPECT_NE(trace_->echecs[0].find(c.raison), std::string::npos) << trace_->echecs[0];
  }
  // Back to a working service, then failing again: reported anew.
  trace_ = std::make_shared<Trace>();
  // The last case of the table left an address where nothing answers, so the peer's is put back
  // first.
  regler("voix_adresse", peer_.adresse());
  // Status 0 puts the peer back to serving its clip, which is why "Marche." and "Revient." are
  // missing from the system voice's texts below.
  peer_.repondre(0, "");
  SpeechOutput sortie(settings_, fabrique("cle-voix"));
  sortie.parler("Marche.");
  // Each sentence must be over before the peer's answer changes, or it could meet the answer meant
  // for the next one.
  ASSERT_TRUE(sortie.attendre_fin(20s));
  peer_.repondre(500, "{}");
  sortie.parler("Tombe.");
  ASSERT_TRUE(sortie.attendre_fin(20s));
  peer_.repondre(0, "");
  sortie.parler("Revient.");
  ASSERT_TRUE(sortie.attendre_fin(20s));
  peer_.repondre(500, "{}");
  sortie.parler("Retombe.");
  ASSERT_TRUE(sortie.attendre_fin(20s));
  std::lock_guard l(trace_->m);
  EXPECT_EQ(trace_->systeme, (std::vector<std::string>{"Tombe.", "Retombe."}));
  // Four sentences, two failures, two reports: the success of "Revient." ends the first run of
  // failures, so "Retombe." is reported again.
  EXPECT_EQ(trace_->echecs.size(), 2u);
}

TEST_F(ServiceVoixTest, corps_lent_ou_muet_coupe_au_delai_puis_voix_systeme) {
  // Must come before the factory is made, which copies the value.
  delai_total_ = 300ms;
  peer_.retenir();
  SpeechOutput sortie(settings_, fabrique("cle-voix"));
  sortie.parler("Lent.");
  ASSERT_TRUE(sortie.attendre_fin(20s));
  peer_.liberer();
  std::lock_guard l(trace_->m);
  EXPECT_EQ(trace_->systeme, (std::vector<std::string>{"Lent."}));
  ASSERT_EQ(trace_->echecs.size(), 1u);
  // Running out of time is a failure, unlike a stop asked by the user, so it is reported and the
  // system voice takes over.
  EXPECT_NE(trace_->echecs[0].find("aucune réponse à temps"), std::string::npos);
}

TEST(CorpsVoix, json_attendu_par_le_service) {
  // Parsed back instead of compared as text, so the order of the members does not matter. The
  // quotes, the accent and the newline must survive the escaping.
  const auto j = nlohmann::json::parse(corps_voix("Dit \"ça\"\n", "kokoro", "ff_siwis"));
  // Equality of whole objects: a missing member fails, and so does an extra one.
  EXPECT_EQ(j, (nlohmann::json{{"model", "kokoro"},
                               {"input", "Dit \"ça\"\n"},
                               {"voice", "ff_siwis"},
                               {"response_format", "wav"}}));
}

}  // namespace
}  // namespace nerio
