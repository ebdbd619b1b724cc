#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/browser.h"
#include "platform/processes.h"
#include "platform/text_encoding.h"
#include "testkit/env.h"
#include "testkit/temp_dir.h"

#ifndef _WIN32
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

extern char** environ;
#endif

namespace nerio::platform {
namespace {

namespace fs = std::filesystem;

TEST(AdresseWeb, seules_http_et_https_passent) {
  const std::vector<std::pair<const char*, bool>> cas = {
      {"https://www.youtube.com", true},
      {"http://127.0.0.1:8080/x", true},
      {"HTTPS://EXEMPLE.FR", true},
      {"", false},
      {"https://", false},
      {"-h", false},
      {"--help", false},
      {"file:///etc/passwd", false},
      {"/bin/sh", false},
      {"C:\\Windows\\System32\\calc.exe", false},
      {"javascript:alert(1)", false},
      {" https://exemple.fr", false},
      {"httpss://x", false},
  };
  for (const auto& [url, attendu] : cas) EXPECT_EQ(est_adresse_web(url), attendu) << url;
}

#ifndef _WIN32

std::string lire(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Waits for something an outside process does; fails the test after a while.
template <class F>
bool attendre(F condition) {
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > limite) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// An opener that writes its pid, its argument count and each argument
// (NUL-separated) to a file that appears whole.
struct OuvreurEnregistreur {
  test::TempDir dossier;
  fs::path script = dossier / "ouvreur";
  fs::path sortie = dossier / "arguments";
  OuvreurEnregistreur() {
    std::ofstream(script) << "#!/bin/sh\n"
                          << "{ printf '%s\\0' \"$$\" \"$#\"; printf '%s\\0' \"$@\"; } > '" << sortie.string()
                          << ".tmp' && mv '" << sortie.string() << ".tmp' '" << sortie.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
  }
  std::vector<std::string> champs() const {
    std::vector<std::string> out;
    std::string contenu = lire(sortie), champ;
    for (char c : contenu) {
      if (c == '\0') {
        out.push_back(champ);
        champ.clear();
      } else {
        champ.push_back(c);
      }
    }
    return out;
  }
};

bool processus_existe(int pid) {
  return fs::exists("/proc/" + std::to_string(pid));
}

TEST(OuvrirUrl, l_adresse_arrive_en_un_seul_argument_sans_shell) {
  OuvreurEnregistreur ouvreur;
  const std::string temoin = (ouvreur.dossier / "pirate").string();
  const std::vector<std::string> adresses = {
      "https://www.youtube.com",
      "https://exemple.fr/a b?q=\"x\"&r='y';touch " + temoin + ";",
      "https://exemple.fr/$(touch " + temoin + ")`touch " + temoin + "` | tee " + temoin + " *",
      "https://exemple.fr/é?\\n=\t\nfin",
  };
  test::VariableEnv var("NERIA_BROWSER_OPENER", ouvreur.script.string());
  for (const auto& url : adresses) {
    fs::remove(ouvreur.sortie);
    ASSERT_TRUE(ouvrir_url(url)) << url;
    ASSERT_TRUE(attendre([&] { return fs::exists(ouvreur.sortie); })) << url;
    const auto champs = ouvreur.champs();
    ASSERT_EQ(champs.size(), 3u) << url;
    EXPECT_EQ(champs[1], "1") << url;
    EXPECT_EQ(champs[2], url);
    // The opener is reaped in the background: no zombie stays.
    const int pid = std::stoi(champs[0]);
    EXPECT_TRUE(attendre([&] { return !processus_existe(pid); })) << "pid " << pid << " jamais récolté";
  }
  EXPECT_FALSE(fs::exists(temoin));
}

// The opener's own verdict reaches the caller: its exit status, a signal, a
// program missing; one that lingers past the wait counts as started.
TEST(OuvrirUrl, echec_de_l_ouvreur_rapporte_avec_sa_raison) {
  test::TempDir dossier;
  const auto script = [&](const std::string& nom, const std::string& corps) {
    const fs::path p = dossier / nom;
    std::ofstream(p) << "#!/bin/sh\n" << corps << "\n";
    fs::permissions(p, fs::perms::owner_all);
    return p.string();
  };
  struct Cas {
    std::string ouvreur;
    bool ok;
    std::string raison;
  };
  const std::vector<Cas> cas = {
      {script("reussit", "exit 0"), true, ""},
      {script("outil_absent", "exit 3"), false, "a échoué (code de sortie 3)"},
      {script("tue", "kill -9 $$"), false, "arrêté par le signal 9"},
      {script("s_attarde", "sleep 20"), true, ""},
      {(dossier / "absent").string(), false, "n'a pas pu être lancé: No such file or directory"},
  };
  for (const auto& c : cas) {
    test::VariableEnv var("NERIA_BROWSER_OPENER", c.ouvreur);
    const auto debut = std::chrono::steady_clock::now();
    const Ouverture r = ouvrir_url("https://exemple.fr", std::chrono::milliseconds(300));
    EXPECT_EQ(r.ok, c.ok) << c.ouvreur << ": " << r.raison;
    EXPECT_NE(r.raison.find(c.raison), std::string::npos) << c.ouvreur << ": " << r.raison;
    EXPECT_EQ(r.raison.empty(), c.ok) << c.ouvreur;
    // Never held much past the wait, even by an opener that stays.
    EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(10)) << c.ouvreur;
  }
}

TEST(OuvrirUrl, refuse_sans_rien_lancer) {
  OuvreurEnregistreur ouvreur;
  {
    test::VariableEnv var("NERIA_BROWSER_OPENER", ouvreur.script.string());
    for (const char* url : {"", "--help", "-x", "file:///etc/passwd", "/bin/sh", "ftp://exemple.fr"}) {
      EXPECT_FALSE(ouvrir_url(url)) << url;
    }
  }
  {
    test::VariableEnv var("NERIA_BROWSER_OPENER", (ouvreur.dossier / "absent").string());
    EXPECT_FALSE(ouvrir_url("https://exemple.fr"));
  }
  {
    test::VariableEnv var("NERIA_BROWSER_OPENER", "neria-aucun-programme-de-ce-nom");
    EXPECT_FALSE(ouvrir_url("https://exemple.fr"));
  }
  // Give a wrongly started opener time to show itself.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(ouvreur.sortie));
}

// A copy of sleep under another file name: the kernel names the process after it.
int lancer_sous_le_nom(const fs::path& dossier, const std::string& fichier, const std::string& argv0) {
  const fs::path exe = dossier / fichier;
  if (!fs::exists(exe)) {
    fs::copy_file("/bin/sleep", exe);
    fs::permissions(exe, fs::perms::owner_all);
  }
  std::string a0 = argv0, duree = "60";
  char* argv[] = {a0.data(), duree.data(), nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  return pid;
}

bool contient(const std::vector<int>& v, int x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

TEST(FermerNavigateur, tue_les_processus_chrome_et_eux_seuls) {
  test::TempDir dossier;
  const int chrome1 = lancer_sous_le_nom(dossier.path(), "chrome", "chrome");
  const int chrome2 = lancer_sous_le_nom(dossier.path(), "chrome", "--type=renderer");
  const std::vector<int> epargnes = {
      lancer_sous_le_nom(dossier.path(), "chromium", "chromium"),
      lancer_sous_le_nom(dossier.path(), "chrome.exe", "chrome.exe"),
      lancer_sous_le_nom(dossier.path(), "xchrome", "xchrome"),
      lancer_sous_le_nom(dossier.path(), "sleep", "chrome"),  // only its argv[0] says chrome
  };
  ASSERT_GT(chrome1, 0);
  ASSERT_GT(chrome2, 0);
  for (int pid : epargnes) ASSERT_GT(pid, 0);

  const auto avant = processus_nommes("chrome");
  EXPECT_TRUE(contient(avant, chrome1));
  EXPECT_TRUE(contient(avant, chrome2));
  for (int pid : epargnes) EXPECT_FALSE(contient(avant, pid)) << pid;
  EXPECT_TRUE(contient(processus_nommes("chromium"), epargnes[0]));

  fermer_navigateur();
  // Once it returns the processes have ended (only their exit status is left).
  const auto apres = processus_nommes("chrome");
  EXPECT_FALSE(contient(apres, chrome1));
  EXPECT_FALSE(contient(apres, chrome2));
  for (int pid : {chrome1, chrome2}) {
    int statut = 0;
    ASSERT_EQ(::waitpid(pid, &statut, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(statut));
    if (WIFSIGNALED(statut)) {
      EXPECT_EQ(WTERMSIG(statut), SIGKILL);
    }
  }
  for (int pid : epargnes) {
    int statut = 0;
    EXPECT_EQ(::waitpid(pid, &statut, WNOHANG), 0) << "pid " << pid << " ne devait pas être touché";
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &statut, 0);
  }
  // Nothing to end is not an error.
  EXPECT_NO_THROW(fermer_navigateur());
}

TEST(EncodageSysteme, utf8_tel_quel_et_refus_de_l_invalide) {
  const std::vector<std::string> valides = {
      "", "abc", "é à ç Œ", "😀 日本語", std::string("a\0b", 3), "\xEF\xBB\xBF"};
  for (const auto& s : valides) {
    EXPECT_EQ(vers_encodage_systeme(s), s);
    EXPECT_EQ(depuis_encodage_systeme(vers_encodage_systeme(s)), s);
  }
  for (const char* s : {"\xFF", "a\x80z", "\xC3", "caf\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80",
                        "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80"}) {
    EXPECT_THROW(vers_encodage_systeme(s), std::runtime_error) << testing::PrintToString(s);
  }
}
#endif

TEST(EncodageSysteme, les_octets_invalides_deviennent_u_fffd) {
#ifndef _WIN32
  const std::string r = "\xEF\xBF\xBD";
  const std::vector<std::pair<std::string, std::string>> cas = {
      {"a\xFF"
       "b",
       "a" + r + "b"},
      {"\xE2\x82x", r + "x"},  // one cut-short sequence, one replacement
      {"\xF0\x9F\x98", r},
      {"\xC0\xAF", r + r},          // overlong: each byte on its own
      {"\xED\xA0\x80", r + r + r},  // a surrogate
      {"\xC3\xA9\xC3", "\xC3\xA9" + r},
      {"ok", "ok"},
  };
  for (const auto& [octets, attendu] : cas) {
    EXPECT_EQ(depuis_encodage_systeme(octets), attendu) << testing::PrintToString(octets);
  }
#else
  // Plain ASCII is the same in every ANSI code page.
  EXPECT_EQ(depuis_encodage_systeme(vers_encodage_systeme("Note 12:30")), "Note 12:30");
  EXPECT_THROW(vers_encodage_systeme("\xFF"), std::runtime_error);
#endif
}

}  // namespace
}  // namespace nerio::platform
