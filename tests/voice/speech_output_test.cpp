#include "voice/speech_output.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "core/console.h"
#include "core/text.h"
#include "platform/autostart.h"
#include "platform/thread_name.h"
#include "testkit/temp_dir.h"
#include "voice/audio_env.h"
#include "voice/espeak_engine.h"

using namespace std::chrono_literals;

namespace nerio {
namespace {

// ------------------------------------------------------------------ cleaning

struct CasNettoyage {
  const char* nom;
  std::string entree;
  std::string attendu;
};

TEST(TextePourLaVoix, table_des_cas) {
  const std::string mille(1000, 'x');
  std::string mille_e;
  for (int i = 0; i < 1000; ++i) mille_e += "é";
  std::string sept_cents_e;
  for (int i = 0; i < 700; ++i) sept_cents_e += "é";

  const std::vector<CasNettoyage> cas = {
      {"markdown", "Bonjour **toi** _et_ `moi` # | fin", "Bonjour toi et moi fin"},
      {"adresse avec ponctuation finale", "Voir https://exemple.fr/a_b?x=1, merci", "Voir un lien merci"},
      {"adresse http", "va sur http://x.y", "va sur un lien"},
      {"deux adresses", "http://a https://b", "un lien un lien"},
      {"schéma en capitales gardé", "HTTPS://EXEMPLE.FR/a_b", "HTTPS://EXEMPLE.FR/a b"},
      {"schéma mixte gardé", "Http://a", "Http://a"},
      {"schéma sans adresse", "http:// rien", "http:// rien"},
      {"autre schéma", "httpx://a ftp://b", "httpx://a ftp://b"},
      {"sans frontière de mot", "xhttp://a", "xun lien"},
      {"adresse coupée par un blanc Unicode", "https://a.fr\u2003suite", "un lien suite"},
      {"symboles de la table", "✅ Fait ⚡ • ok ○●✓❌", "Fait ok"},
      {"emoji de la table", "a🎵b🍽c💜d📍e⭐f🔒g", "a b c d e f g"},
      {"sélecteur de variante retiré, le reste gardé", "⚠️ Attention", "⚠ Attention"},
      {"autres emoji gardés", "Bravo 🎉", "Bravo 🎉"},
      {"blancs Unicode", "  a\u00A0\u2003b\n\tc\r\n ", "a b c"},
      {"seulement des symboles et des blancs", " *_`#| \n ✅ ", ""},
      {"vide", "", ""},
      {"coupé à 700 après nettoyage", "**" + mille, std::string(700, 'x')},
      {"700 points de code, pas octets", mille_e, sept_cents_e},
      {"octet invalide gardé tel quel", "a\xff*b", "a\xff b"},
  };
  for (const auto& c : cas) EXPECT_EQ(_texte_pour_la_voix(c.entree), c.attendu) << c.nom;
}

// ------------------------------------------------------------------ voice choice

// An engine that only knows its voice list and remembers what was selected.
class MoteurListe : public SpeechEngine {
 public:
  explicit MoteurListe(std::vector<VoixInstallee> v) : voix_(std::move(v)) {}
  std::vector<VoixInstallee> voix() override { return voix_; }
  void choisir_voix(const std::string& id) override { choisies.push_back(id); }
  void regler_vitesse(double) override {}
  void regler_volume(double) override {}
  void dire(std::string_view) override {}
  void arreter() override {}
  std::vector<std::string> choisies;

 private:
  std::vector<VoixInstallee> voix_;
};

const VoixInstallee DAVID{
    "Microsoft David Desktop - English (United States)", "HKLM\\Tokens\\TTS_MS_EN-US_DAVID", {"en-US"}};
const VoixInstallee ZIRA{
    "Microsoft Zira Desktop - English (United States)", "HKLM\\Tokens\\TTS_MS_EN-US_ZIRA", {"en-US"}};
const VoixInstallee HORTENSE{
    "Microsoft Hortense Desktop - French", "HKLM\\Tokens\\TTS_MS_FR-FR_HORTENSE", {"fr-FR"}};
const VoixInstallee JULIE{
    "Microsoft Julie Mobile - French (France)", "HKLM\\Tokens\\MSTTS_V110_frFR_JulieM", {"fr-FR"}};
const VoixInstallee PAUL{"Microsoft Paul - French (France)", "id-paul", {"fr-FR"}};
const VoixInstallee PAULINA{"Microsoft Paulina Desktop - Polish", "id-paulina", {"pl-PL"}};
const VoixInstallee ANONYME_FR{"Voix 3", "voix-3", {"fr-fr", "fr"}};
const VoixInstallee SANS_RIEN{"", "", {}};
const VoixInstallee HEDDA{"HEDDA", "de1", {}};
const VoixInstallee ESPANOL{"Voz", "es1", {"ES-ES"}};

struct CasChoix {
  const char* nom;
  std::vector<VoixInstallee> voix;
  std::string code;
  std::optional<std::string> attendu;
};

TEST(ChoisirVoix, table_des_cas) {
  const std::vector<CasChoix> cas = {
      {"Zira avant David même listée après", {DAVID, ZIRA}, "en", ZIRA.identifiant},
      {"David seul", {DAVID}, "en", DAVID.identifiant},
      {"Julie avant Hortense", {HORTENSE, JULIE}, "fr", JULIE.identifiant},
      {"paul trouve Paul listé d'abord", {SANS_RIEN, PAUL, PAULINA}, "fr", PAUL.identifiant},
      {"paul trouve Paulina listée d'abord", {PAULINA, PAUL}, "fr", PAULINA.identifiant},
      {"polonais: paulina", {PAUL, PAULINA}, "pl", PAULINA.identifiant},
      {"langue seule (fr-fr) suffit", {DAVID, ANONYME_FR}, "fr", ANONYME_FR.identifiant},
      {"comparaison sans casse", {DAVID, HEDDA}, "de", HEDDA.identifiant},
      {"locale en capitales", {DAVID, ESPANOL}, "es", ESPANOL.identifiant},
      {"aucune voix ne convient", {DAVID, ZIRA}, "it", std::nullopt},
      {"code hors de la table", {DAVID, HORTENSE}, "xx", std::nullopt},
      {"code vide", {HORTENSE}, "", std::nullopt},
      {"aucune voix installée", {}, "fr", std::nullopt},
  };
  for (const auto& c : cas) {
    MoteurListe m(c.voix);
    EXPECT_EQ(_choisir_voix(m, c.code), c.attendu) << c.nom;
    if (c.attendu) {
      EXPECT_EQ(m.choisies, std::vector<std::string>{*c.attendu}) << c.nom;
    } else {
      EXPECT_TRUE(m.choisies.empty()) << c.nom << ": the engine must keep its voice";
    }
  }
}

#ifndef _WIN32
// A silent output: the real espeak-ng engine without any audio device.
class SortieMuette : public SortieAudio {
 public:
  void ouvrir(int) override {}
  void ecrire(std::span<const std::int16_t>) override {}
  void terminer() override {}
  void interrompre() noexcept override {}
};

TEST(ChoisirVoix, avec_les_voix_espeak_installees) {
  EspeakEngine moteur(std::make_unique<SortieMuette>());
  const auto voix = moteur.voix();
  ASSERT_GT(voix.size(), 20u);
  const auto fr =
      std::find_if(voix.begin(), voix.end(), [](const auto& v) { return v.identifiant == "roa/fr"; });
  ASSERT_NE(fr, voix.end());
  EXPECT_EQ(fr->nom, "French (France)");
  EXPECT_EQ(fr->langues, (std::vector<std::string>{"fr-fr", "fr"}));

  // The engine lists espeak's preferred voices first, so the words "french"
  // and "english" reach the main voice of the language, not "French
  // (Belgium)" or "Chinese (Mandarin, latin as English)".
  const std::vector<std::pair<std::string, std::string>> attendus = {
      {"fr", "roa/fr"}, {"en", "gmw/en"}, {"es", "roa/es"},
      {"de", "gmw/de"}, {"pl", "zlw/pl"}, {"it", "roa/it"},
  };
  for (const auto& [code, id] : attendus) {
    EXPECT_EQ(_choisir_voix(moteur, code), id) << code;  // espeak accepted the selection
    EXPECT_NO_THROW(moteur.dire("test")) << code;
  }
  EXPECT_EQ(_choisir_voix(moteur, "xx"), std::nullopt);
  EXPECT_THROW(moteur.choisir_voix("zzz/nulle-part"), std::runtime_error);
}
#endif

// ------------------------------------------------------------------ the worker

// Records what the worker asks of it. Texts containing "BLOQUE" wait for
// liberer(); texts containing "ECHEC" fail.
struct Journal {
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::string> dits;  // "texte|voix|vitesse|volume"
  std::vector<std::thread::id> fils;
  std::vector<std::string> noms_de_fil;
  int arrets = 0;
  int en_cours = 0;
  int max_en_cours = 0;
  bool libere = false;
  bool bloque = false;

  void liberer() {
    std::lock_guard l(m);
    libere = true;
    cv.notify_all();
  }
  bool attendre_blocage(std::chrono::milliseconds max) {
    std::unique_lock l(m);
    return cv.wait_for(l, max, [&] { return bloque; });
  }
  std::vector<std::string> textes() {
    std::lock_guard l(m);
    std::vector<std::string> t;
    for (const auto& d : dits) t.push_back(d.substr(0, d.find('|')));
    return t;
  }
};

class MoteurEnregistreur : public SpeechEngine {
 public:
  MoteurEnregistreur(std::shared_ptr<Journal> j, std::vector<VoixInstallee> v)
      : j_(std::move(j)), voix_(std::move(v)) {}
  std::vector<VoixInstallee> voix() override { return voix_; }
  void choisir_voix(const std::string& id) override { voix_courante_ = id; }
  void regler_vitesse(double v) override { vitesse_ = v; }
  void regler_volume(double v) override { volume_ = v; }
  void dire(std::string_view texte) override {
    const std::string nom = platform::nom_du_fil();
    std::unique_lock l(j_->m);
    j_->max_en_cours = std::max(j_->max_en_cours, ++j_->en_cours);
    j_->fils.push_back(std::this_thread::get_id());
    j_->noms_de_fil.push_back(nom);
    if (text::contient(texte, "BLOQUE")) {
      j_->bloque = true;
      j_->cv.notify_all();
      j_->cv.wait(l, [&] { return j_->libere; });
    }
    --j_->en_cours;
    if (text::contient(texte, "ECHEC")) throw std::runtime_error("échec de lecture");
    std::ostringstream o;
    o << texte << '|' << voix_courante_ << '|' << vitesse_ << '|' << volume_;
    j_->dits.push_back(o.str());
  }
  void arreter() override {
    std::lock_guard l(j_->m);
    ++j_->arrets;
  }

 private:
  std::shared_ptr<Journal> j_;
  std::vector<VoixInstallee> voix_;
  std::string voix_courante_ = "defaut";
  double vitesse_ = 0;
  double volume_ = 0;
};

// A console that the worker writes while the test reads it.
class ConsoleSure : public std::streambuf {
 public:
  std::string texte() {
    std::lock_guard l(m_);
    return t_;
  }

 protected:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) {
      std::lock_guard l(m_);
      t_.push_back(static_cast<char>(c));
    }
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    std::lock_guard l(m_);
    t_.append(s, static_cast<std::size_t>(n));
    return n;
  }

 private:
  std::mutex m_;
  std::string t_;
};

class Travailleur : public ::testing::Test {
 protected:
  Travailleur() : settings_(dossier_ / "config.json", config_par_defaut()) {}

  FabriqueMoteur fabrique() {
    return [j = journal_, n = creations_] {
      ++*n;
      return std::make_unique<MoteurEnregistreur>(j, std::vector<VoixInstallee>{DAVID, HORTENSE, ZIRA});
    };
  }
  void regler(const std::string& cle, Valeur v) {
    console_vers(nullptr);
    ASSERT_TRUE(settings_.modifier_config(cle, std::move(v)));
    console_vers(&std::cout);
  }

  test::TempDir dossier_;
  Settings settings_;
  std::shared_ptr<Journal> journal_ = std::make_shared<Journal>();
  std::shared_ptr<std::atomic<int>> creations_ = std::make_shared<std::atomic<int>>(0);
};

TEST_F(Travailleur, plusieurs_fils_un_seul_travailleur_ordre_strict) {
  SpeechOutput sortie(settings_, fabrique());
  constexpr int FILS = 8;
  constexpr int PAR_FIL = 25;
  std::vector<std::thread> producteurs;
  for (int f = 0; f < FILS; ++f)
    producteurs.emplace_back([&, f] {
      for (int k = 0; k < PAR_FIL; ++k) sortie.parler("f" + std::to_string(f) + " " + std::to_string(k));
    });
  for (auto& p : producteurs) p.join();
  ASSERT_TRUE(sortie.attendre_fin(10s));

  const auto textes = journal_->textes();
  ASSERT_EQ(textes.size(), static_cast<std::size_t>(FILS * PAR_FIL));
  std::map<std::string, int> dernier;
  for (const auto& t : textes) {
    const auto producteur = t.substr(0, t.find(' '));
    const int k = std::stoi(t.substr(t.find(' ') + 1));
    const auto it = dernier.find(producteur);
    if (it != dernier.end()) {
      EXPECT_EQ(k, it->second + 1) << "order of " << producteur;
    }
    dernier[producteur] = k;
  }
  EXPECT_EQ(creations_->load(), 1);
  std::lock_guard l(journal_->m);
  EXPECT_EQ(journal_->max_en_cours, 1) << "two texts overlapped";
  EXPECT_EQ(std::set<std::thread::id>(journal_->fils.begin(), journal_->fils.end()).size(), 1u);
  EXPECT_NE(journal_->fils.front(), std::this_thread::get_id());
  EXPECT_EQ(journal_->noms_de_fil.front(), "NeriaVoice");
}

TEST_F(Travailleur, file_dans_l_ordre_et_reglages_lus_a_chaque_texte) {
  SpeechOutput sortie(settings_, fabrique());
  sortie.parler("un BLOQUE");
  ASSERT_TRUE(journal_->attendre_blocage(5s));
  sortie.parler("deux");  // queued under "fr"
  regler("vitesse", 200);
  regler("volume", 0.5);
  regler("langue", "en");
  sortie.parler("trois");  // queued under "en"
  regler("langue", "xx");
  sortie.parler("quatre");  // no preferences: keeps the last voice
  regler("voix_active", false);
  sortie.parler("jamais");
  journal_->liberer();
  ASSERT_TRUE(sortie.attendre_fin(5s));

  std::lock_guard l(journal_->m);
  EXPECT_EQ(journal_->dits, (std::vector<std::string>{
                                "un BLOQUE|" + HORTENSE.identifiant + "|158|0.95",
                                "deux|" + HORTENSE.identifiant + "|200|0.5",
                                "trois|" + ZIRA.identifiant + "|200|0.5",
                                "quatre|" + ZIRA.identifiant + "|200|0.5",
                            }));
}

TEST_F(Travailleur, langue_qui_n_est_pas_un_texte_garde_la_derniere_voix) {
  SpeechOutput sortie(settings_, fabrique());
  regler("langue", "en");
  sortie.parler("anglais");
  const std::vector<Valeur> valeurs = {5, true, Valeur::array({"fr"}), Valeur::object({{"code", "fr"}})};
  for (std::size_t i = 0; i < valeurs.size(); ++i) {
    regler("langue", valeurs[i]);
    sortie.parler("texte " + std::to_string(i));
  }
  ASSERT_TRUE(sortie.attendre_fin(5s));

  std::vector<std::string> attendus = {"anglais|" + ZIRA.identifiant + "|158|0.95"};
  for (std::size_t i = 0; i < valeurs.size(); ++i)
    attendus.push_back("texte " + std::to_string(i) + "|" + ZIRA.identifiant + "|158|0.95");
  std::lock_guard l(journal_->m);
  EXPECT_EQ(journal_->dits, attendus) << "a non-text langue has no preferences, it is not French";
}

TEST_F(Travailleur, voix_coupee_ne_met_rien_en_file) {
  regler("voix_active", false);
  SpeechOutput sortie(settings_, fabrique());
  sortie.parler("bonjour");
  regler("voix_active", true);
  sortie.parler("  *** ✅ ");  // nothing left after cleaning
  EXPECT_TRUE(sortie.attendre_fin(0ms));
  EXPECT_EQ(creations_->load(), 0) << "no worker for nothing to say";
  sortie.parler("enfin");
  ASSERT_TRUE(sortie.attendre_fin(5s));
  EXPECT_EQ(journal_->textes(), std::vector<std::string>{"enfin"});
}

TEST_F(Travailleur, texte_en_echec_abandonne_le_suivant_dit) {
  SpeechOutput sortie(settings_, fabrique());
  sortie.parler("premier ECHEC");
  sortie.parler("second");
  ASSERT_TRUE(sortie.attendre_fin(5s));
  EXPECT_EQ(journal_->textes(), std::vector<std::string>{"second"});
  std::lock_guard l(journal_->m);
  EXPECT_EQ(journal_->arrets, 1);
  EXPECT_EQ(creations_->load(), 1);
}

TEST_F(Travailleur, moteur_indisponible_la_file_attend_le_suivant) {
  ConsoleSure tampon;
  std::ostream console(&tampon);
  console_vers(&console);
  auto refus = std::make_shared<std::atomic<int>>(2);
  auto j = journal_;
  auto n = creations_;
  SpeechOutput sortie(settings_, [=]() -> std::unique_ptr<SpeechEngine> {
    ++*n;
    if (refus->fetch_sub(1) > 0) throw std::runtime_error("pas de synthèse ici");
    return std::make_unique<MoteurEnregistreur>(j, std::vector<VoixInstallee>{HORTENSE});
  });

  auto attendre_lignes = [&](std::size_t lignes) {
    for (int i = 0; i < 500; ++i) {
      const auto t = tampon.texte();
      if (static_cast<std::size_t>(std::count(t.begin(), t.end(), '\n')) >= lignes) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  };
  sortie.parler("un");
  ASSERT_TRUE(attendre_lignes(1));
  sortie.parler("deux");  // a new attempt, which fails again
  ASSERT_TRUE(attendre_lignes(2));
  console_vers(&std::cout);
  EXPECT_EQ(tampon.texte(),
            "Voix indisponible: pas de synthèse ici\nVoix indisponible: pas de synthèse ici\n");
  EXPECT_FALSE(sortie.attendre_fin(50ms)) << "the texts must stay queued";

  sortie.parler("trois");
  ASSERT_TRUE(sortie.attendre_fin(5s));
  EXPECT_EQ(journal_->textes(), (std::vector<std::string>{"un", "deux", "trois"}));
  EXPECT_EQ(creations_->load(), 3);
}

// ------------------------------------------------------------------ real audio

TEST(SortieAudioReelle, une_phrase_francaise_s_entend_sur_la_sortie) {
  if (!test::serveur_audio_de_test()) GTEST_SKIP() << "needs scripts/with-test-env";
  test::VerrouAudio verrou;
  test::TempDir dossier;
  Settings settings(dossier / "config.json", config_par_defaut());
  const std::string enregistrement = (dossier / "spk.raw").string();
  const auto parecord = test::enregistrer_haut_parleur(dossier.path().string(), enregistrement);
  ASSERT_TRUE(parecord);

  SpeechOutput sortie(settings);
  sortie.parler("Bonjour, je suis Neria, ton assistante personnelle.");
  ASSERT_TRUE(sortie.attendre_fin(12s));
  std::this_thread::sleep_for(300ms);  // the monitor trails the sink a little
  parecord->terminer();

  const auto audio = test::echantillons_bruts(test::lire_tout(enregistrement));
  ASSERT_GT(audio.size(), 16000u) << "less than a second recorded";
  std::size_t fortes = 0;
  for (auto e : audio)
    if (std::abs(static_cast<int>(e)) > 1000) ++fortes;
  EXPECT_GT(test::rms(audio), 300.0);
  EXPECT_GT(fortes, 4000u) << "a sentence is more than a click";
}

}  // namespace
}  // namespace nerio

namespace nerio {
namespace {

// The window closes while a reply is being read: the SpeechOutput and the
// settings go, then the process exits with the worker still in the engine.
TEST(FinDuProgramme, DISABLED_enfant) {
  {
    test::TempDir dossier;
    Settings settings(dossier / "config.json", config_par_defaut());
    SpeechOutput sortie(settings);
    sortie.parler("Voici une réponse assez longue pour être encore en cours de lecture à la fermeture.");
    sortie.parler("Et une seconde, encore en file.");
    std::this_thread::sleep_for(400ms);
  }
  std::exit(0);
}

TEST(FinDuProgramme, quitter_pendant_la_lecture_ne_plante_pas) {
  std::optional<test::VerrouAudio> verrou;
  if (test::serveur_audio_de_test()) verrou.emplace();
  test::Processus enfant({platform::executable_courant().string(),
                          "--gtest_filter=FinDuProgramme.DISABLED_enfant", "--gtest_also_run_disabled_tests"},
                         test::appareil_nul().string().c_str());
  ASSERT_TRUE(enfant.lance());
  EXPECT_EQ(enfant.attendre(10s), 0);
}

}  // namespace
}  // namespace nerio
