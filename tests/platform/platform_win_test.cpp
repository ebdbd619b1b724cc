// The Windows implementations themselves, run where they run (Windows, Wine).
#include "platform/windows_h.h"
// after windows.h, which they rely on
#include <knownfolders.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/path_text.h"
#include "platform/autostart.h"
#include "platform/copy_metadata.h"
#include "platform/environment.h"
#include "platform/file_lock.h"
#include "platform/known_folders.h"
#include "platform/processes.h"
#include "platform/secret_store.h"
#include "platform/text_encoding.h"
#include "testkit/env.h"
#include "testkit/process.h"
#include "testkit/temp_dir.h"

namespace nerio::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// This program doubles as the program that the tests start: with
// NERIA_TEMOIN set it writes that file (its proof of having started; with
// NERIA_TEMOIN_VERROU, once it holds that file's lock) and, with
// NERIA_TEMOIN_ATTENTE, waits that many milliseconds, before any test runs.
const bool TEMOIN = [] {
  if (const auto f = lire_env("NERIA_TEMOIN")) {
    std::optional<VerrouFichier> verrou;
    if (const auto v = lire_env("NERIA_TEMOIN_VERROU")) verrou.emplace(chemin_utf8(*v));
    std::ofstream(chemin_utf8(*f)) << "lancé";
    if (const auto ms = lire_env("NERIA_TEMOIN_ATTENTE")) Sleep(static_cast<DWORD>(std::stoul(*ms)));
    std::_Exit(0);
  }
  return false;
}();

template <class F>
bool attendre(F condition, std::chrono::milliseconds max = 10s) {
  const auto limite = std::chrono::steady_clock::now() + max;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > limite) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

fs::path dossier_systeme() {
  wchar_t systeme[MAX_PATH] = {};
  const UINT n = GetSystemDirectoryW(systeme, MAX_PATH);
  return fs::path(std::wstring(systeme, n));
}

TEST(EncodageAnsi, page_de_codes_du_systeme_dans_les_deux_sens) {
  ASSERT_EQ(GetACP(), 1252u) << "these cases are written for Windows-1252";
  const std::vector<std::pair<std::string, std::string>> cas = {
      {"", ""},
      {"Note 12:30", "Note 12:30"},
      {"é à ç ï", "\xE9 \xE0 \xE7 \xEF"},
      {"Œuvre 5 €", "\x8Cuvre 5 \x80"},
      {"Zoé «ok»", "Zo\xE9 \xABok\xBB"},
  };
  for (const auto& [utf8, ansi] : cas) {
    EXPECT_EQ(vers_encodage_systeme(utf8), ansi) << utf8;
    EXPECT_EQ(depuis_encodage_systeme(ansi), utf8) << utf8;
  }
}

TEST(EncodageAnsi, caractere_hors_de_la_page_refuse_sans_remplacement) {
  ASSERT_EQ(GetACP(), 1252u);
  // Outside Windows-1252 (Ā and ł would otherwise quietly become A and l).
  for (const char* s : {"日本", "😀", "Ā", "Łódź", "note ✅", "\xFF", "caf\xC3"}) {
    EXPECT_THROW(vers_encodage_systeme(s), std::runtime_error) << s;
  }
}

TEST(DossiersConnus, ceux_du_systeme_et_le_repli_sur_le_profil) {
  PWSTR local = nullptr;
  ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local)));
  const fs::path attendu(local);
  CoTaskMemFree(local);
  EXPECT_EQ(dossier_donnees_utilisateur(), attendu);

  wchar_t module[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  EXPECT_EQ(dossier_executable(), fs::path(module).parent_path());
  EXPECT_EQ(executable_courant(), fs::path(module));

  test::TempDir d;
  const fs::path profil = d / "Zoé à 100%";
  test::VariableEnv sans("LOCALAPPDATA", nullptr);
  test::VariableEnv maison("USERPROFILE", utf8(profil));
  EXPECT_EQ(dossier_donnees_utilisateur(), profil);
  EXPECT_EQ(dossier_personnel(), profil);
}

// The Startup folder's command file, run by cmd as at logon, starts the
// program even when its path holds a blank, an accent and a "%".
TEST(Demarrage, le_fichier_du_dossier_startup_lance_le_programme) {
  test::TempDir d;
  const fs::path dossier = d / "Néria 100% prêt";
  fs::create_directories(dossier);
  const fs::path exe = dossier / "neria test.exe";
  fs::copy_file(executable_courant(), exe);
  const fs::path temoin = d / "temoin";

  EmplacementDemarrage e;
  e.dossier = d / "Startup";
  e.fichier = e.dossier / "Neria.cmd";
  const auto ecrire = [](const fs::path& p, std::string_view octets) {
    std::ofstream(p, std::ios::binary) << octets;
  };
  ASSERT_EQ(modifier_demarrage(true, ecrire, exe, e), std::nullopt);
  ASSERT_TRUE(demarrage_actif(e));

  test::Processus cmd(test::Lancement{{(dossier_systeme() / "cmd.exe").string(), "/c", e.fichier.string()},
                                      {"NERIA_TEMOIN=" + utf8(temoin)},
                                      std::nullopt,
                                      d / "cmd.out",
                                      d / "cmd.err"});
  ASSERT_TRUE(cmd.lance());
  EXPECT_EQ(cmd.attendre(20s), 0);
  EXPECT_TRUE(attendre([&] { return fs::exists(temoin); }))
      << "not started; cmd said: " << std::ifstream(d / "cmd.err").rdbuf();
}

// taskkill, started without a shell, ends chrome.exe and nothing else.
TEST(FermerNavigateur, termine_chrome_exe_et_lui_seul) {
  test::TempDir d;
  std::vector<std::unique_ptr<test::Processus>> p;
  for (const char* nom : {"chrome.exe", "chromium.exe", "xchrome.exe"}) {
    fs::copy_file(executable_courant(), d / nom);
    p.push_back(std::make_unique<test::Processus>(test::Lancement{
        {(d / nom).string()},
        {"NERIA_TEMOIN=" + utf8(d / (std::string(nom) + ".temoin")), "NERIA_TEMOIN_ATTENTE=60000"},
        std::nullopt,
        test::appareil_nul(),
        test::appareil_nul()}));
    ASSERT_TRUE(p.back()->lance()) << nom;
    ASSERT_TRUE(attendre([&] { return fs::exists(d / (std::string(nom) + ".temoin")); })) << nom;
  }
  fermer_navigateur();
  EXPECT_TRUE(attendre([&] { return !p[0]->en_vie(); }, 5s)) << "chrome.exe still running";
  EXPECT_TRUE(p[1]->en_vie()) << "chromium.exe must be left alone";
  EXPECT_TRUE(p[2]->en_vie()) << "xchrome.exe must be left alone";
}

FILETIME date(int annee) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(annee);
  st.wMonth = 2;
  st.wDay = 3;
  st.wHour = 4;
  st.wMinute = 5;
  FILETIME ft{};
  SystemTimeToFileTime(&st, &ft);
  return ft;
}

void poser_dates(const fs::path& p, const FILETIME& acces, const FILETIME& ecriture) {
  HANDLE h = CreateFileW(p.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  SetFileTime(h, nullptr, &acces, &ecriture);
  CloseHandle(h);
}

WIN32_FILE_ATTRIBUTE_DATA attributs(const fs::path& p) {
  WIN32_FILE_ATTRIBUTE_DATA a{};
  GetFileAttributesExW(p.c_str(), GetFileExInfoStandard, &a);
  return a;
}

bool meme_date(const FILETIME& a, const FILETIME& b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

TEST(CopieMeta, lecture_seule_et_dates_gardees_meme_par_dessus_une_copie_en_lecture_seule) {
  test::TempDir d;
  const fs::path de = d / "été.txt", vers = d / "copie.txt";
  std::ofstream(de, std::ios::binary) << "contenu";
  poser_dates(de, date(2001), date(1999));
  ASSERT_TRUE(SetFileAttributesW(de.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  for (int fois = 0; fois < 2; ++fois) {  // the second time over a read-only copy
    // Reading the source for a copy may move its access time: the copy takes it as it was.
    const FILETIME acces = attributs(de).ftLastAccessTime;
    if (fois == 0) {
      EXPECT_TRUE(meme_date(acces, date(2001)));
    }
    ASSERT_NO_THROW(_copier_fichier_meta(de, vers)) << fois;
    const auto a = attributs(vers);
    EXPECT_NE(a.dwFileAttributes & FILE_ATTRIBUTE_READONLY, 0u) << fois;
    EXPECT_NE(a.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN, 0u) << fois;
    EXPECT_TRUE(meme_date(a.ftLastWriteTime, date(1999))) << fois;
    EXPECT_TRUE(meme_date(a.ftLastAccessTime, acces)) << fois;
  }
  std::ifstream in(vers, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "contenu");

  const fs::path sous = d / "dossier";
  fs::create_directories(sous / "x");
  poser_dates(sous, date(2002), date(2003));
  const auto appliquer = _lire_meta_dossier(sous);
  fs::create_directories(d / "miroir");
  appliquer(d / "miroir");
  EXPECT_TRUE(meme_date(attributs(d / "miroir").ftLastWriteTime, date(2003)));
  EXPECT_THROW(_copier_fichier_meta(d / "absent", d / "y"), fs::filesystem_error);
  SetFileAttributesW(de.c_str(), FILE_ATTRIBUTE_NORMAL);
  SetFileAttributesW(vers.c_str(), FILE_ATTRIBUTE_NORMAL);  // so the folder can go
}

TEST(SecretDpapi, scelle_pour_un_usage_et_refuse_tout_autre_ou_toute_alteration) {
  EXPECT_STREQ(mecanisme_systeme(), "dpapi");
  const std::string clair = "jeton-é-😀-" + std::string(300, 'x');
  const SecretScelle s = sceller_secret("google", clair);
  ASSERT_EQ(s.protection, Protection::Systeme);
  EXPECT_EQ(s.octets.find("jeton"), std::string::npos) << "the secret must not appear in clear";
  EXPECT_EQ(desceller_secret("google", s.octets), clair);
  EXPECT_EQ(desceller_secret("autre", s.octets), std::nullopt);
  std::string altere = s.octets;
  altere[altere.size() / 2] = static_cast<char>(altere[altere.size() / 2] ^ 0x20);
  EXPECT_EQ(desceller_secret("google", altere), std::nullopt);
  EXPECT_EQ(desceller_secret("google", ""), std::nullopt);
  EXPECT_EQ(desceller_secret("google", sceller_secret("google", "").octets), "");

  test::TempDir d;
  const fs::path f = d / "privé" / "jeton.bin";
  fs::create_directories(f.parent_path());
  ecrire_fichier_prive(f, s.octets);
  ecrire_fichier_prive(f, s.octets);  // over the earlier one
  std::ifstream in(f, std::ios::binary);
  EXPECT_EQ(desceller_secret("google", std::string(std::istreambuf_iterator<char>(in), {})), clair);
}

test::Lancement temoin_verrou(const fs::path& verrou, const fs::path& temoin, int attente_ms) {
  return {{executable_courant().string()},
          {"NERIA_TEMOIN=" + utf8(temoin), "NERIA_TEMOIN_VERROU=" + utf8(verrou),
           "NERIA_TEMOIN_ATTENTE=" + std::to_string(attente_ms)},
          std::nullopt,
          test::appareil_nul(),
          test::appareil_nul()};
}

TEST(VerrouFichierWin, un_autre_processus_attend_puis_le_prend) {
  test::TempDir d;
  const fs::path f = d / "état.json.lock", temoin = d / "temoin";
  std::optional<test::Processus> enfant;
  {
    VerrouFichier v(f);
    enfant.emplace(temoin_verrou(f, temoin, 0));
    ASSERT_TRUE(enfant->lance());
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(fs::exists(temoin)) << "the other process took a held lock";
  }
  EXPECT_TRUE(attendre([&] { return fs::exists(temoin); })) << "the lock was never handed on";
  EXPECT_EQ(enfant->attendre(10s), 0);
}

TEST(VerrouFichierWin, un_detenteur_tue_le_libere) {
  test::TempDir d;
  const fs::path f = d / "état.json.lock", temoin = d / "temoin";
  test::Processus enfant(temoin_verrou(f, temoin, 60000));
  ASSERT_TRUE(enfant.lance());
  ASSERT_TRUE(attendre([&] { return fs::exists(temoin); }));
  auto pris = std::async(std::launch::async, [&] { VerrouFichier v(f); });
  EXPECT_EQ(pris.wait_for(300ms), std::future_status::timeout) << "held by the other process";
  enfant.terminer();
  EXPECT_EQ(pris.wait_for(10s), std::future_status::ready) << "a killed holder kept the lock";
}

TEST(VerrouFichierWin, processus_existant_ou_non) {
  EXPECT_TRUE(processus_existe(id_processus()));
  EXPECT_EQ(id_processus(), static_cast<std::uint64_t>(GetCurrentProcessId()));
  EXPECT_FALSE(processus_existe(0xFFFFFFF0u));  // ids are multiples of 4, never this high
}

}  // namespace
}  // namespace nerio::platform
