#include "core/settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <variant>
#include <vector>

#include "core/console.h"
#include "core/json_file.h"
#include "core/plafonds.h"
#include "testkit/json_profond.h"
#include "testkit/temp_dir.h"
#include "testkit/temporaires.h"
#ifndef _WIN32
#include "testkit/limite_taille.h"
#endif

namespace nerio {
namespace {

std::string lire(const std::filesystem::path& p) {
  return lire_fichier(p).value_or("<absent>");
}

void ecrire(const std::filesystem::path& p, const std::string& octets) {
  std::ofstream(p, std::ios::binary) << octets;
}

// The file's text with the platform's line ends, from a "\n" template.
std::string attendu(const std::string& s) {
  return avec_fins_de_ligne(s);
}

const char* const DEFAUTS_JSON =
    "{\n"
    "  \"voix_active\": true,\n"
    "  \"volume\": 0.95,\n"
    "  \"vitesse\": 158,\n"
    "  \"langue\": \"fr\",\n"
    "  \"ecoute_auto\": true,\n"
    "  \"mot_activation\": \"yo nerio\",\n"
    "  \"ia_creativite\": 0.7,\n"
    "  \"reponse_longueur\": \"normale\",\n"
    "  \"sefa_actif\": true,\n"
    "  \"dravo_actif\": true,\n"
    "  \"ivrel_actif\": true,\n"
    "  \"github_on\": true,\n"
    "  \"verif_securite\": true,\n"
    "  \"scan_auto\": true,\n"
    "  \"scan_demarrage\": true,\n"
    "  \"notes_auto_save\": true,\n"
    "  \"mode_sombre\": true,\n"
    "  \"animations\": true,\n"
    "  \"neon\": true,\n"
    "  \"reponse_progressive\": false,\n"
    "  \"raccourci_micro\": \"Ctrl+Alt+Espace\",\n"
    "  \"fermer_dans_la_zone\": false,\n"
    "  \"dossier_application\": \"\",\n"
    "  \"dossier_sauvegarde\": \"\",\n"
    "  \"suivre_le_fil\": false,\n"
    "  \"dates_francaises\": false,\n"
    "  \"ia_adresse\": \"https://api.xiaomimimo.com/v1\",\n"
    "  \"ia_modele\": \"mimo-v2.5\",\n"
    "  \"afficher_source\": false,\n"
    "  \"comprehension_precise\": false,\n"
    "  \"proposer_connexion\": true,\n"
    "  \"reconnaissance\": \"google\",\n"
    "  \"reconnaissance_adresse\": \"http://127.0.0.1:8080/v1\",\n"
    "  \"reconnaissance_modele\": \"\",\n"
    "  \"voix_moteur\": \"systeme\",\n"
    "  \"voix_adresse\": \"http://127.0.0.1:8880/v1\",\n"
    "  \"voix_modele\": \"kokoro\",\n"
    "  \"voix_nom\": \"ff_siwis\"\n"
    "}";

TEST(Config, les_defauts_sont_les_dix_neuf_cles_puis_les_cles_ajoutees_dans_l_ordre) {
  EXPECT_EQ(config_en_texte(config_par_defaut()), attendu(DEFAUTS_JSON));
}

TEST(Config, premier_demarrage_sans_fichier_n_ecrit_rien) {
  test::TempDir d;
  Settings s(d / "config.json");
  EXPECT_EQ(s.copie(), config_par_defaut());
  EXPECT_FALSE(std::filesystem::exists(d / "config.json"));
}

TEST(Config, un_changement_ecrit_les_octets_exacts) {
  test::TempDir d;
  Settings s(d / "sub" / "config.json");  // the folder is created on save
  ASSERT_TRUE(s.modifier_config("langue", "de"));
  ASSERT_TRUE(s.modifier_config("volume", 1.0));
  ASSERT_TRUE(s.modifier_config("ia_creativite", 0.0));
  ASSERT_TRUE(s.modifier_config("voix_active", false));
  std::string t = DEFAUTS_JSON;
  t.replace(t.find("\"fr\""), 4, "\"de\"");
  t.replace(t.find("0.95"), 4, "1.0");
  t.replace(t.find("0.7,"), 4, "0.0,");
  t.replace(t.find("true"), 4, "false");
  EXPECT_EQ(lire(d / "sub" / "config.json"), attendu(t));
}

TEST(Config, reels_sous_leur_forme_la_plus_courte_avec_partie_decimale) {
  struct Cas {
    double valeur;
    const char* texte;
  } cas[] = {
      {0.95, "0.95"},
      {1.0, "1.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {2.5e-7, "2.5e-07"},
      {123.456, "123.456"},
      {5408118299.144382, "5408118299.144382"},  // 16 digits suffice; a 17th is not wanted
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {-1.5e300, "-1.5e+300"},
  };
  for (const auto& c : cas) {
    Valeur r = Valeur::object();
    r["v"] = c.valeur;
    EXPECT_EQ(config_en_texte(r), attendu(std::string("{\n  \"v\": ") + c.texte + "\n}")) << c.texte;
    EXPECT_EQ(Valeur::parse(c.texte).get<double>(), c.valeur) << c.texte;  // reads back the same
  }
}

TEST(Config, valeurs_imbriquees_indentees_de_deux_blancs) {
  const Valeur r = Valeur::parse(R"({"a": [], "b": {}, "c": [1, [0.5, {}], {"x": null}]})");
  EXPECT_EQ(config_en_texte(r), attendu("{\n"
                                        "  \"a\": [],\n"
                                        "  \"b\": {},\n"
                                        "  \"c\": [\n"
                                        "    1,\n"
                                        "    [\n"
                                        "      0.5,\n"
                                        "      {}\n"
                                        "    ],\n"
                                        "    {\n"
                                        "      \"x\": null\n"
                                        "    }\n"
                                        "  ]\n"
                                        "}"));
}

TEST(Config, texte_non_ascii_ecrit_en_echappements_utf16) {
  test::TempDir d;
  Settings s(d / "config.json");
  ASSERT_TRUE(s.modifier_config("mot_activation", "é 😀"));
  const std::string contenu = lire(d / "config.json");
  EXPECT_NE(contenu.find(R"("mot_activation": "\u00e9 \ud83d\ude00")"), std::string::npos) << contenu;
  for (unsigned char ch : contenu) EXPECT_LT(ch, 0x80);
  // And it reads back as the same text.
  EXPECT_EQ(load_config(d / "config.json")["mot_activation"], "é 😀");
}

TEST(Config, volume_lu_et_cle_inconnue_gardee_a_la_fin) {
  test::TempDir d;
  ecrire(d / "config.json", R"({"inconnue": "x", "volume": 0.5})");
  Settings s(d / "config.json");
  const Valeur r = s.copie();
  ASSERT_EQ(r.size(), REGLAGES.size() + 1);
  auto it = r.begin();
  EXPECT_EQ((++it).key(), "volume");
  EXPECT_EQ(*it, 0.5);
  EXPECT_EQ((--r.end()).key(), "inconnue");
  ASSERT_TRUE(s.modifier_config("langue", "it"));
  const Valeur relu = load_config(d / "config.json");
  EXPECT_EQ(relu.size(), REGLAGES.size() + 1);
  EXPECT_EQ(relu["volume"], 0.5);
  EXPECT_EQ(relu["inconnue"], "x");
}

TEST(Config, fichier_corrompu_donne_les_defauts_et_reste_intact) {
  const std::string cas[] = {
      "",                                         // empty
      "{\"volume\": 0.5, \"langue\": ",           // truncated
      "[1, 2, 3]",                                // not an object
      "\"texte\"",                                // not an object
      "{\"langue\": \"\xff\xfe\"}",               // not UTF-8
      std::string("\x00\x01\x02\x89PNG\r\n", 9),  // binary
      "{\"a\": 1} trailing",                      // garbage after the object
      // Nested deeper than the JSON bound: the library would recurse once per level.
      "{\"x\": " + test::tableaux_imbriques(100000) + "}",
      "{\"x\": " + test::tableaux_imbriques(256) + "}",  // 257 levels with the object
  };
  for (const auto& octets : cas) {
    test::TempDir d;
    ecrire(d / "config.json", octets);
    Settings s(d / "config.json");
    EXPECT_EQ(s.copie(), config_par_defaut()) << octets;
    EXPECT_EQ(lire(d / "config.json"), octets);
    ASSERT_TRUE(s.modifier_config("langue", "pl"));
    EXPECT_EQ(load_config(d / "config.json")["langue"], "pl");
  }
}

TEST(Config, sauvegarde_ratee_garde_la_valeur_et_l_ancien_fichier) {
  test::TempDir d;
  // The config's folder is a regular file: the save must fail, even for root.
  ecrire(d / "bloque", "x");
  Settings s(d / "bloque" / "config.json");
  std::ostringstream console;
  console_vers(&console);
  EXPECT_FALSE(s.modifier_config("langue", "es"));
  console_vers(nullptr);
  EXPECT_EQ(s.langue(), "es");
  EXPECT_NE(console.str().find("❌"), std::string::npos);
  EXPECT_EQ(console.str().find("⚙️ langue = es"), std::string::npos);

  // A target that cannot be replaced (here a non-empty folder) is left as it was.
  std::filesystem::create_directories(d / "cible" / "config.json");
  ecrire(d / "cible" / "config.json" / "garde", "x");
  Settings t(d / "cible" / "config.json");
  console_vers(&console);
  EXPECT_FALSE(t.modifier_config("langue", "es"));
  console_vers(nullptr);
  EXPECT_EQ(lire(d / "cible" / "config.json" / "garde"), "x");
  EXPECT_TRUE(test::fichiers_temporaires(d / "cible").empty());
}

TEST(Config, lectures_typees_tolerent_un_mauvais_type) {
  test::TempDir d;
  ecrire(d / "config.json", R"({"volume": "fort", "vitesse": 180.7, "voix_active": 1})");
  Settings s(d / "config.json");
  EXPECT_DOUBLE_EQ(s.volume(), 0.95);
  EXPECT_EQ(s.vitesse(), 180);
  EXPECT_TRUE(s.voix_active());
  EXPECT_TRUE(s.valeur("absente").is_null());
}

TEST(Config, lectures_typees_donnent_le_defaut_de_la_table) {
  // An empty record (not even the defaults) reads as the table says.
  test::TempDir d;
  Settings s(d / "config.json", Valeur::object());
  EXPECT_TRUE(s.voix_active());
  EXPECT_DOUBLE_EQ(s.volume(), 0.95);
  EXPECT_EQ(s.vitesse(), 158);
  EXPECT_EQ(s.langue(), "fr");
  EXPECT_TRUE(s.ecoute_auto());
  EXPECT_EQ(s.mot_activation(), "yo nerio");
  EXPECT_DOUBLE_EQ(s.ia_creativite(), 0.7);
  EXPECT_TRUE(s.neon());
  EXPECT_FALSE(s.reponse_progressive());
  EXPECT_EQ(s.raccourci_micro(), "Ctrl+Alt+Espace");
  EXPECT_FALSE(s.fermer_dans_la_zone());
  for (const DefinitionReglage& r : REGLAGES) {
    if (std::holds_alternative<bool>(r.defaut)) {
      EXPECT_EQ(s.booleen(r.cle), std::get<bool>(r.defaut)) << r.cle;
    }
  }
  EXPECT_THROW((void)s.booleen("volume"), std::invalid_argument);
  EXPECT_THROW((void)s.booleen("absente"), std::invalid_argument);
}

TEST(Config, texte_d_un_autre_type_lu_comme_son_json) {
  struct Cas {
    Valeur valeur;
    const char* lu;
  } cas[] = {{"de", "de"}, {5, "5"}, {true, "true"}, {Valeur::array({"fr"}), R"(["fr"])"}, {0.5, "0.5"}};
  for (const auto& c : cas) {
    test::TempDir d;
    Valeur r = Valeur::object();
    r["langue"] = c.valeur;
    Settings s(d / "config.json", r);
    EXPECT_EQ(s.langue(), c.lu) << c.lu;
  }
}

TEST(Config, un_changement_previent_les_ecouteurs_apres_l_avoir_garde) {
  test::TempDir d;
  ecrire(d / "bloque", "x");
  for (const auto& fichier : {d / "config.json", d / "bloque" / "config.json"}) {  // saved, then not
    Settings s(fichier);
    std::vector<std::string> vus;
    const auto un =
        s.ajouter_ecouteur([&](const std::string& cle) { vus.push_back(cle + "=" + s.langue()); });
    const auto deux = s.ajouter_ecouteur([&](const std::string& cle) { vus.push_back("2:" + cle); });
    std::ostringstream console;
    console_vers(&console);
    s.modifier_config("langue", "de");
    s.retirer_ecouteur(deux);
    s.modifier_config("volume", 0.5);
    s.retirer_ecouteur(un);
    s.modifier_config("langue", "it");
    console_vers(nullptr);
    EXPECT_EQ(vus, (std::vector<std::string>{"langue=de", "2:langue", "volume=de"})) << fichier;
  }
}

TEST(Config, valeur_d_argument_lue_comme_litteral_json) {
  struct Cas {
    const char* texte;
    Valeur attendu;
  } cas[] = {{"true", true},           {"0.5", 0.5}, {"\"de\"", "de"}, {"de", "de"}, {"12", 12},
             {"yo nerio", "yo nerio"}, {"", ""}};
  for (const auto& c : cas) EXPECT_EQ(valeur_depuis_argument(c.texte), c.attendu) << c.texte;
}

TEST(Config, un_fichier_a_la_profondeur_admise_se_relit_et_se_reecrit) {
  test::TempDir d;
  const std::string x = test::tableaux_imbriques(255);  // 256 levels with the object
  ecrire(d / "config.json", "{\"x\": " + x + "}");
  Settings s(d / "config.json");
  EXPECT_EQ(s.valeur("x"), Valeur::parse(x));
  ASSERT_TRUE(s.modifier_config("langue", "de"));
  EXPECT_EQ(load_config(d / "config.json")["x"], Valeur::parse(x));
}

// The window and neria-cli each hold a record of the same file.
TEST(Config, deux_processus_ne_defont_pas_leurs_changements) {
  test::TempDir d;
  ecrire(d / "config.json", R"({"inconnue": "x"})");
  Settings fenetre(d / "config.json");
  Settings terminal(d / "config.json");
  ASSERT_TRUE(terminal.modifier_config("voix_active", false));
  ASSERT_TRUE(terminal.modifier_config("ajoutee", 3));
  // The window has not seen those changes; its own keeps them.
  ASSERT_TRUE(fenetre.modifier_config("volume", 0.5));
  const Valeur disque = load_config(d / "config.json");
  EXPECT_EQ(disque.at("voix_active"), false);
  EXPECT_EQ(disque.at("volume"), 0.5);
  EXPECT_EQ(disque.at("inconnue"), "x");
  EXPECT_EQ(disque.at("ajoutee"), 3);
  EXPECT_EQ(disque.size(), REGLAGES.size() + 2);  // the defaults and the two others
  // And the window adopted the file it wrote.
  EXPECT_EQ(fenetre.copie(), disque);
  EXPECT_FALSE(fenetre.voix_active());
}

#ifndef _WIN32
TEST(Config, une_valeur_non_sauvegardee_part_avec_le_changement_suivant) {
  test::TempDir d;
  Settings s(d / "config.json");
  ASSERT_TRUE(s.modifier_config("langue", "de"));
  std::ostringstream console;
  console_vers(&console);
  {
    test::LimiteDeTaille disque_plein(16);
    EXPECT_FALSE(s.modifier_config("volume", 0.25));
  }
  console_vers(nullptr);
  EXPECT_EQ(load_config(d / "config.json")["volume"], 0.95);
  EXPECT_EQ(s.volume(), 0.25);
  // Reading the file back for the next change must not drop the value kept.
  ASSERT_TRUE(s.modifier_config("vitesse", 200));
  const Valeur disque = load_config(d / "config.json");
  EXPECT_EQ(disque.at("volume"), 0.25);
  EXPECT_EQ(disque.at("vitesse"), 200);
  EXPECT_EQ(disque.at("langue"), "de");
}
#endif

// Readers on worker threads while two records of the same file change it.
TEST(Config, lectures_et_changements_concurrents_ne_perdent_rien) {
  test::TempDir d;
  Settings a(d / "config.json");
  Settings b(d / "config.json");
  constexpr int kChangements = 25;
  std::atomic<bool> fini{false};
  std::vector<std::thread> fils;
  for (int i = 0; i < 2; ++i) {
    fils.emplace_back([&] {
      while (!fini) {
        (void)a.volume();
        (void)b.langue();
        (void)a.copie();
      }
    });
  }
  std::thread ta([&] {
    for (int i = 0; i < kChangements; ++i) a.modifier_config("a" + std::to_string(i), i);
  });
  std::thread tb([&] {
    for (int i = 0; i < kChangements; ++i) b.modifier_config("b" + std::to_string(i), i);
  });
  ta.join();
  tb.join();
  fini = true;
  for (auto& t : fils) t.join();
  const Valeur disque = load_config(d / "config.json");
  for (int i = 0; i < kChangements; ++i) {
    EXPECT_EQ(disque.value("a" + std::to_string(i), -1), i);
    EXPECT_EQ(disque.value("b" + std::to_string(i), -1), i);
  }
  EXPECT_TRUE(test::fichiers_temporaires(d.path()).empty());
}

// A change that would take config.json past the size it is read back at is
// refused whole: the file, the record and the listeners see nothing of it.
TEST(Config, changement_qui_passerait_le_plafond_refuse_sans_rien_toucher) {
  test::TempDir dir;
  Settings s(dir / "config.json");
  ASSERT_TRUE(s.modifier_config("mot_activation", std::string(PLAFOND_REGLAGES - 2000, 'm')));
  const auto avant = lire_fichier(dir / "config.json");
  int prevenus = 0;
  s.ajouter_ecouteur([&](const std::string&) { ++prevenus; });
  EXPECT_EQ(s.modifier_reglage("dossier_application", std::string(3000, 'd')),
            Settings::Modification::Refusee);
  EXPECT_EQ(lire_fichier(dir / "config.json"), avant);
  EXPECT_EQ(s.lire(reglage<std::string_view>("dossier_application")), "");
  EXPECT_EQ(prevenus, 0);
  // What fits still goes in, and the refused value does not come back with it.
  EXPECT_EQ(s.modifier_reglage("langue", "de"), Settings::Modification::Enregistree);
  EXPECT_EQ(load_config(dir / "config.json")["dossier_application"], "");
  EXPECT_EQ(load_config(dir / "config.json")["langue"], "de");
  EXPECT_EQ(prevenus, 1);
}

TEST(Config, valeur_de_reglage_verifiee_selon_la_cle) {
  struct Cas {
    const char* cle;
    std::string texte;
    std::optional<Valeur> valeur;  // absent: refused
    std::string message;           // in the refusal or the warning; "" for neither
  };
  const Cas cas[] = {
      {"volume", "0.5", 0.5, ""},
      {"volume", "1", 1.0, ""},  // stored as a real, as the slider does
      {"volume", "abc", std::nullopt, "un nombre réel"},
      {"volume", "true", std::nullopt, "un nombre réel"},
      {"volume", std::string(5000, 'a'), std::nullopt, "pas " + std::string(40, 'a') + "…"},  // shown cut
      {"vitesse", "180", 180, ""},
      {"vitesse", "180.5", std::nullopt, "un nombre entier"},
      {"voix_active", "false", false, ""},
      {"voix_active", "oui", std::nullopt, "un booléen"},
      {"langue", "de", "de", ""},
      {"langue", "\"de\"", "de", ""},
      {"mot_activation", "12", "12", ""},  // a text key takes the bare text
      // Outside the table: refused, with the keys that are known.
      {"nouvelle", "yo", std::nullopt, "réglage inconnu: nouvelle (réglages connus : voix_active, volume"},
      {"nouvelle", "[1, {\"a\": 2}]", std::nullopt, "réglage inconnu"},
      {"ia_cle", "sk-a1b2c3d4", std::nullopt, "réglage inconnu: ia_cle"},
      // The record is one level: 255 more are the most a value can hold.
      {"nouvelle", test::tableaux_imbriques(255), std::nullopt, "inconnu"},
      {"nouvelle", test::tableaux_imbriques(256), std::nullopt, "plus de 255 niveaux"},
      {"nouvelle", test::tableaux_imbriques(4000), std::nullopt, "plus de 255 niveaux"},
      {"mot_activation", test::tableaux_imbriques(4000), std::nullopt, "plus de 255 niveaux"},
  };
  for (const auto& c : cas) {
    const auto lu = valeur_pour_reglage(c.cle, c.texte);
    const std::string quoi = std::string(c.cle) + "=" + c.texte.substr(0, 20);
    EXPECT_EQ(lu.valeur, c.valeur) << quoi;
    if (c.valeur) {
      EXPECT_TRUE(lu.erreur.empty()) << quoi;
      if (c.message.empty()) {
        EXPECT_EQ(lu.avertissement, "") << quoi;
      } else {
        EXPECT_THAT(lu.avertissement, testing::HasSubstr(c.message)) << quoi;
      }
    } else {
      EXPECT_THAT(lu.erreur, testing::HasSubstr(c.message)) << quoi;
      EXPECT_THAT(lu.erreur, testing::HasSubstr(c.cle)) << quoi;
    }
  }
}

}  // namespace
}  // namespace nerio
