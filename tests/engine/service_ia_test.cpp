#include "engine/service_ia.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/json_file.h"
#include "engine/connexion_ia.h"
#include "peers/chat_peer.h"
#include "platform/environment.h"
#include "testkit/console.h"
#include "testkit/env.h"
#include "testkit/temp_dir.h"

namespace nerio {
namespace {

namespace fs = std::filesystem;
using peers::Comportement;
using testing::HasSubstr;
using testing::Not;

constexpr const char* CLE = "sk-fenetre-7f3a9c1e5b";

bool trousseau_de_test() {
  return platform::lire_env("NERIA_TEST_KEYRING").has_value();
}

// Every file under `dossier` that holds `secret`.
std::vector<fs::path> fichiers_avec(const fs::path& dossier, std::string_view secret) {
  std::vector<fs::path> out;
  for (const auto& e : fs::recursive_directory_iterator(dossier)) {
    if (e.is_regular_file() && lire_fichier(e.path()).value_or("").find(secret) != std::string::npos)
      out.push_back(e.path());
  }
  return out;
}

TEST(PresetsIa, libelles_et_adresses_et_le_preset_d_une_adresse) {
  std::vector<std::string> libelles;
  for (const auto& p : PRESETS_IA) libelles.emplace_back(p.libelle);
  EXPECT_THAT(libelles, testing::ElementsAre("MiMo (par défaut)", "Ollama — http://127.0.0.1:11434/v1",
                                             "llama.cpp — http://127.0.0.1:8080/v1",
                                             "LM Studio — http://127.0.0.1:1234/v1", "Autre"));
  const struct {
    const char* adresse;
    std::size_t preset;
  } cas[] = {
      {"https://api.xiaomimimo.com/v1", 0},
      {"http://127.0.0.1:11434/v1", 1},
      {"http://127.0.0.1:11434/v1/", 1},
      {"http://127.0.0.1:8080/v1", 2},
      {"http://127.0.0.1:1234/v1", 3},
      {"http://10.0.0.2:8000/v1", 4},
      {"", 4},
  };
  for (const auto& c : cas) EXPECT_EQ(preset_pour_adresse(c.adresse), c.preset) << c.adresse;
  // A preset's own label ends with its address, so what is chosen is what is shown.
  for (std::size_t i = 1; i + 1 < std::size(PRESETS_IA); ++i)
    EXPECT_THAT(std::string(PRESETS_IA[i].libelle), testing::EndsWith(std::string(PRESETS_IA[i].adresse)));
}

TEST(PresetsIa, ni_cle_ni_serveur_seulement_sans_cle_vers_mimo) {
  const struct {
    ParametresIa p;
    bool attendu;
  } cas[] = {
      {{"https://api.xiaomimimo.com/v1", "mimo-v2.5", ""}, true},
      {{"https://api.xiaomimimo.com/v1/", "autre", ""}, true},
      {{"https://api.xiaomimimo.com/v1", "mimo-v2.5", "sk-1"}, false},
      {{"http://127.0.0.1:11434/v1", "llama3", ""}, false},
  };
  for (const auto& c : cas) EXPECT_EQ(ni_cle_ni_serveur(c.p), c.attendu) << c.p.adresse << " " << c.p.cle;
}

// The environment, then .env, then the window, for the address and the key.
class Priorite : public testing::Test {
 protected:
  std::optional<test::VariableEnv> base_{std::in_place, "MIMO_API_BASE", nullptr};
  std::optional<test::VariableEnv> cle_{std::in_place, "MIMO_API_KEY", nullptr};
  test::TempDir dir;
  Settings settings{dir / "config.json", Valeur::object()};
};

TEST_F(Priorite, chaque_valeur_vient_du_premier_endroit_qui_la_donne) {
  struct Cas {
    const char* nom;
    const char* env_base;
    const char* dotenv;
    const char* reglage;
    std::string adresse;
    Provenance vient;
  };
  const Cas cas[] = {
      {"rien", nullptr, "", nullptr, "https://api.xiaomimimo.com/v1", Provenance::ParDefaut},
      {"fenetre", nullptr, "", "http://127.0.0.1:11434/v1", "http://127.0.0.1:11434/v1", Provenance::Fenetre},
      {"dotenv", nullptr, "MIMO_API_BASE=http://127.0.0.1:8080/v1\n", "http://127.0.0.1:11434/v1",
       "http://127.0.0.1:8080/v1", Provenance::FichierEnv},
      {"environnement", "http://127.0.0.1:1234/v1", "MIMO_API_BASE=http://127.0.0.1:8080/v1\n",
       "http://127.0.0.1:11434/v1", "http://127.0.0.1:1234/v1", Provenance::Environnement},
      {"blanc_ne_compte_pas", "   ", "", "http://127.0.0.1:11434/v1", "http://127.0.0.1:11434/v1",
       Provenance::Fenetre},
  };
  for (const auto& c : cas) {
    test::TempDir d;
    test::VariableEnv base("MIMO_API_BASE", c.env_base);
    std::ofstream(d / ".env") << c.dotenv;
    Settings s(d / "config.json", Valeur::object());
    if (c.reglage) {
      ASSERT_TRUE(s.modifier_config("ia_adresse", c.reglage));
    }
    ServiceIa service(s, charger_environnement_ia(d / ".env"), d / "ia_cle.json");
    EXPECT_EQ(service.parametres().adresse, c.adresse) << c.nom;
    EXPECT_EQ(service.provenance_adresse(), c.vient) << c.nom;
  }
}

TEST_F(Priorite, cle_de_l_environnement_puis_du_fichier_env_avant_celle_de_la_fenetre) {
  std::ofstream(dir / ".env") << "MIMO_API_KEY=sk-fichier\n";
  {
    ServiceIa service(settings, charger_environnement_ia(dir / ".env"), dir / "ia_cle.json");
    service.cles_fenetre().enregistrer(service.adresse(), CLE);
    EXPECT_EQ(service.parametres().cle, "sk-fichier");
    EXPECT_EQ(service.provenance_cle(), Provenance::FichierEnv);
  }
  {
    test::VariableEnv env("MIMO_API_KEY", "  sk-environ  ");
    ServiceIa service(settings, charger_environnement_ia(dir / ".env"), dir / "ia_cle.json");
    EXPECT_EQ(service.parametres().cle, "sk-environ");
    EXPECT_EQ(service.provenance_cle(), Provenance::Environnement);
  }
  test::VariableEnv sans("MIMO_API_KEY", nullptr);
  ServiceIa service(settings, charger_environnement_ia(dir / "aucun.env"), dir / "ia_cle.json");
  EXPECT_EQ(service.parametres().cle, CLE);
  EXPECT_EQ(service.provenance_cle(), Provenance::Fenetre);
}

// A changed address, model or key counts at the very next call, and no key
// means no Authorization header at all.
TEST_F(Priorite, un_changement_compte_au_message_suivant_et_sans_cle_aucune_autorisation) {
  peers::ChatPeer local;
  peers::ChatPeer autre;
  ServiceIa service(settings, charger_environnement_ia(dir / "aucun.env"), dir / "ia_cle.json");
  IaClient::Options o;
  o.parametres = [&service] { return service.parametres(); };
  const IaClient client(o, settings);

  ASSERT_TRUE(settings.modifier_config("ia_adresse", local.base()));
  ASSERT_TRUE(settings.modifier_config("ia_modele", "llama3.2"));
  local.ajouter(Comportement::contenu("Réponse locale"));
  const ReponseIa r = client.demander("Bonjour");
  EXPECT_EQ(r.texte, "Réponse locale");
  EXPECT_TRUE(r.du_modele);
  EXPECT_EQ(r.modele, "llama3.2");

  ASSERT_TRUE(settings.modifier_config("ia_adresse", autre.base() + "/"));
  ASSERT_TRUE(settings.modifier_config("ia_modele", "qwen2.5"));
  service.cles_fenetre().enregistrer(autre.base(), CLE);
  EXPECT_EQ(client.appeler_ia("Encore"), "Bonjour, je suis le pair de test.");

  const auto l = local.requetes();
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].entete("Authorization"), std::nullopt);
  EXPECT_EQ(nlohmann::json::parse(l[0].corps)["model"], "llama3.2");
  const auto a = autre.requetes();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].chemin, "/v1/chat/completions");
  EXPECT_EQ(a[0].entete("Authorization"), std::string("Bearer ") + CLE);
  EXPECT_EQ(nlohmann::json::parse(a[0].corps)["model"], "qwen2.5");
}

// A key saved for server A goes to A alone: an address typed as B, or the
// Ollama preset, gets no Authorization header until a key is saved for it.
TEST_F(Priorite, la_cle_d_un_serveur_ne_part_jamais_vers_une_autre_adresse) {
  peers::ChatPeer a;
  peers::ChatPeer b;
  peers::ChatPeer ollama;  // stands for whatever listens where the preset points
  ServiceIa service(settings, charger_environnement_ia(dir / "aucun.env"), dir / "ia_cle.json");
  IaClient::Options o;
  o.parametres = [&service] { return service.parametres(); };
  const IaClient client(o, settings);
  ASSERT_TRUE(settings.modifier_config("ia_adresse", a.base()));
  service.cles_fenetre().enregistrer(a.base(), CLE);
  for (peers::ChatPeer* p : {&a, &b, &ollama}) p->ajouter(Comportement::contenu("ok"));

  const auto autorisation_de = [&](peers::ChatPeer& p) {
    const auto r = p.requetes();
    return r.empty() ? std::optional<std::string>("(aucune requête)") : r.back().entete("Authorization");
  };
  EXPECT_EQ(client.appeler_ia("vers A"), "ok");
  EXPECT_EQ(autorisation_de(a), std::string("Bearer ") + CLE);
  ASSERT_TRUE(settings.modifier_config("ia_adresse", b.base()));
  EXPECT_EQ(service.parametres().cle, "");
  EXPECT_EQ(client.appeler_ia("vers B"), "ok");
  EXPECT_EQ(autorisation_de(b), std::nullopt);
  // The preset's own address, on another port of this machine.
  ASSERT_TRUE(settings.modifier_config("ia_adresse", ollama.base()));
  EXPECT_EQ(client.appeler_ia("vers Ollama"), "ok");
  EXPECT_EQ(autorisation_de(ollama), std::nullopt);
  // Back on A, its key is there again; a key saved for B is B's.
  ASSERT_TRUE(settings.modifier_config("ia_adresse", a.base() + "/"));
  EXPECT_EQ(service.parametres().cle, CLE);
  service.cles_fenetre().enregistrer(b.base(), "sk-b-2468013579");
  ASSERT_TRUE(settings.modifier_config("ia_adresse", b.base()));
  b.ajouter(Comportement::contenu("ok"));
  EXPECT_EQ(client.appeler_ia("vers B, avec sa clé"), "ok");
  EXPECT_EQ(autorisation_de(b), std::string("Bearer sk-b-2468013579"));
}

// A key from the window, .env or the environment never goes to a plain
// http:// address off this machine: the reply says why, nothing is sent.
TEST_F(Priorite, aucune_cle_en_clair_hors_de_cette_machine_et_la_reponse_dit_pourquoi) {
  const std::string loin = "http://10.255.255.1:9/v1";
  ASSERT_TRUE(settings.modifier_config("ia_adresse", loin));
  const auto reponse_avec = [&](ServiceIa& service) {
    IaClient::Options o;
    o.parametres = [&service] { return service.parametres(); };
    o.premier_delai = o.second_delai = std::chrono::milliseconds(2000);
    return IaClient(o, settings).demander("Bonjour");
  };
  {
    ServiceIa fenetre(settings, charger_environnement_ia(dir / "aucun.env"), dir / "ia_cle.json");
    fenetre.cles_fenetre().enregistrer(loin, CLE);
    const ReponseIa r = reponse_avec(fenetre);
    EXPECT_FALSE(r.du_modele);
    EXPECT_THAT(r.texte.value_or(""),
                testing::StartsWith("🔐 Clé non envoyée : une clé ne part jamais en clair vers "
                                    "http://10.255.255.1:9"));
    const VerdictConnexion v = tester_connexion(fenetre.parametres());
    EXPECT_EQ(v.genre, VerdictConnexion::Genre::CleEnClair);
    EXPECT_THAT(v.texte, HasSubstr("une clé ne part jamais en clair vers http://10.255.255.1:9"));
    EXPECT_THAT(lister_modeles(fenetre.parametres()), testing::IsEmpty());
  }
  std::ofstream(dir / "cle.env") << "MIMO_API_KEY=sk-du-fichier-env-1234\n";
  ServiceIa dotenv(settings, charger_environnement_ia(dir / "cle.env"), dir / "ia_cle.json");
  EXPECT_THAT(reponse_avec(dotenv).texte.value_or(""), HasSubstr("une clé ne part jamais en clair vers"));
  // https, or plain http to this machine, are what a key may take.
  peers::ChatPeer local;
  local.ajouter(Comportement::contenu("ok local"));
  ASSERT_TRUE(settings.modifier_config("ia_adresse", local.base()));
  EXPECT_EQ(reponse_avec(dotenv).texte, "ok local");
  EXPECT_EQ(local.requetes().at(0).entete("Authorization"), std::string("Bearer sk-du-fichier-env-1234"));
}

// The stored key, read back by a new process (a new key store), is nowhere but
// in its own file, and never on the console.
net::ClesParOrigine cles_ia(const fs::path& fichier) {
  return net::ClesParOrigine(fichier, std::string(USAGE_CLE_IA));
}

void cle_relue_et_nulle_part_ailleurs(const fs::path& dir, bool en_clair_attendu) {
  const std::string ollama = "http://127.0.0.1:11434/v1";
  Settings settings(dir / "data" / "config.json");
  ASSERT_TRUE(settings.modifier_config("ia_adresse", "http://127.0.0.1:11434/v1"));
  test::ConsoleCapturee console;
  EXPECT_EQ(cles_ia(dir / "prive" / "ia_cle.json").enregistrer(ollama, CLE),
            en_clair_attendu ? platform::Protection::Permissions : platform::Protection::Systeme);
  EXPECT_EQ(cles_ia(dir / "prive" / "ia_cle.json").lire(ollama), CLE);
  EXPECT_THAT(console.texte(), Not(HasSubstr(CLE)));
  const auto avec = fichiers_avec(dir, CLE);
  if (en_clair_attendu) {
    EXPECT_THAT(avec, testing::ElementsAre(dir / "prive" / "ia_cle.json"));
#ifndef _WIN32
    EXPECT_EQ(fs::status(dir / "prive" / "ia_cle.json").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
#endif
    EXPECT_THAT(console.texte(), HasSubstr("n'est protégé que par ses permissions"));
  } else {
    EXPECT_THAT(avec, testing::IsEmpty());
    EXPECT_EQ(console.texte(), "");
  }
  EXPECT_THAT(lire_fichier(dir / "data" / "config.json").value_or(""), Not(HasSubstr("sk-")));

  cles_ia(dir / "prive" / "ia_cle.json").enregistrer(ollama, "");
  EXPECT_FALSE(fs::exists(dir / "prive" / "ia_cle.json"));
  EXPECT_EQ(cles_ia(dir / "prive" / "ia_cle.json").lire(ollama), "");
}

TEST(CleIaSansTrousseau, fichier_reserve_au_compte_seul_endroit_de_la_cle) {
  if (trousseau_de_test()) GTEST_SKIP() << "run without a keyring";
  test::TempDir dir;
  test::VariableEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir / "pas-de-bus").string());
  test::VariableEnv affichage("DISPLAY", nullptr);
#ifdef _WIN32
  cle_relue_et_nulle_part_ailleurs(dir.path(), false);  // DPAPI always seals
#else
  cle_relue_et_nulle_part_ailleurs(dir.path(), true);
#endif
}

// Run by the keyring script, under a session bus with gnome-keyring.
TEST(CleIaTrousseau, jamais_en_clair_et_relue_par_le_trousseau) {
  if (!trousseau_de_test()) GTEST_SKIP() << "needs the keyring run (NERIA_TEST_KEYRING)";
  test::TempDir dir;
  cle_relue_et_nulle_part_ailleurs(dir.path(), false);
  // Sealed bytes altered in the file do not open.
  const std::string ollama = "http://127.0.0.1:11434/v1";
  cles_ia(dir / "prive" / "ia_cle.json").enregistrer(ollama, CLE);
  auto texte = lire_fichier(dir / "prive" / "ia_cle.json").value();
  EXPECT_THAT(texte, HasSubstr("\"secret-service\""));
  const auto pos = texte.find("\"cle\": \"") + 8;
  texte[pos] = texte[pos] == '0' ? '1' : '0';
  std::ofstream(dir / "prive" / "ia_cle.json", std::ios::binary | std::ios::trunc) << texte;
  EXPECT_EQ(cles_ia(dir / "prive" / "ia_cle.json").lire(ollama), "");
}

}  // namespace
}  // namespace nerio
