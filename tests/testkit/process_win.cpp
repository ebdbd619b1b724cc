#include "platform/windows_h.h"

#include <cwctype>

#include "platform/wide_win.h"
#include "testkit/process.h"

namespace nerio::test {

namespace {

// One argument as the C runtime's parser (CommandLineToArgvW) reads it back:
// quoted, with a quote escaped and the backslashes before a quote doubled.
std::wstring cite(const std::wstring& a) {
  std::wstring out = L"\"";
  std::size_t barres = 0;
  for (wchar_t c : a) {
    if (c == L'\\') {
      ++barres;
      continue;
    }
    out.append(c == L'"' ? 2 * barres + 1 : barres, L'\\');
    barres = 0;
    out += c;
  }
  out.append(2 * barres, L'\\');
  return out + L"\"";
}

bool meme_nom(const std::wstring& variable, const std::wstring& nom) {
  if (variable.size() <= nom.size() || variable[nom.size()] != L'=') return false;
  for (std::size_t i = 0; i < nom.size(); ++i)
    if (std::towupper(variable[i]) != std::towupper(nom[i])) return false;
  return true;
}

std::wstring bloc_environnement(const std::vector<std::string>& changes) {
  std::vector<std::wstring> env;
  if (wchar_t* bloc = GetEnvironmentStringsW()) {
    for (const wchar_t* p = bloc; *p != L'\0'; p += wcslen(p) + 1) env.emplace_back(p);
    FreeEnvironmentStringsW(bloc);
  }
  for (const auto& c : changes) {
    const std::wstring w = platform::vers_large(c);
    const std::wstring nom = w.substr(0, w.find(L'='));
    std::erase_if(env, [&](const std::wstring& v) { return meme_nom(v, nom); });
    if (w.find(L'=') != std::wstring::npos) env.push_back(w);
  }
  std::wstring out;
  for (const auto& v : env) out += v + L'\0';
  return out + L'\0';
}

HANDLE ouvrir(const std::filesystem::path& p, bool ecriture) {
  SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
  return CreateFileW(p.c_str(), ecriture ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &sa,
                     ecriture ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

struct Processus::Etat {
  HANDLE processus = nullptr;
  bool fini = false;
  int code = -1;
};

std::filesystem::path appareil_nul() {
  return L"NUL";
}

Processus::Processus(const Lancement& l) : etat_(new Etat) {
  if (l.args.empty()) return;
  std::wstring ligne;
  for (const auto& a : l.args) ligne += (ligne.empty() ? L"" : L" ") + cite(platform::vers_large(a));
  std::wstring env = bloc_environnement(l.env);

  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  HANDLE propres[3] = {nullptr, nullptr, nullptr};
  const std::optional<std::filesystem::path>* flux[3] = {&l.entree, &l.sortie, &l.erreurs};
  const DWORD standard[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  HANDLE* cibles[3] = {&si.hStdInput, &si.hStdOutput, &si.hStdError};
  bool ok = true;
  for (int i = 0; i < 3; ++i) {
    if (*flux[i]) {
      propres[i] = ouvrir(**flux[i], i > 0);
      ok = ok && propres[i] != INVALID_HANDLE_VALUE;
      *cibles[i] = propres[i];
    } else {
      *cibles[i] = GetStdHandle(standard[i]);
    }
  }
  PROCESS_INFORMATION pi{};
  if (ok && CreateProcessW(nullptr, ligne.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                           env.data(), nullptr, &si, &pi)) {
    CloseHandle(pi.hThread);
    etat_->processus = pi.hProcess;
  }
  for (HANDLE h : propres)
    if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

Processus::~Processus() {
  if (etat_->processus != nullptr) {
    if (!etat_->fini) {
      TerminateProcess(etat_->processus, 1);
      WaitForSingleObject(etat_->processus, INFINITE);
    }
    CloseHandle(etat_->processus);
  }
  delete etat_;
}

bool Processus::lance() const {
  return etat_->processus != nullptr;
}

bool Processus::en_vie() {
  return etat_->processus != nullptr && !etat_->fini &&
         WaitForSingleObject(etat_->processus, 0) == WAIT_TIMEOUT;
}

std::optional<int> Processus::attendre(std::chrono::milliseconds max) {
  if (etat_->processus == nullptr) return std::nullopt;
  if (!etat_->fini) {
    if (WaitForSingleObject(etat_->processus, static_cast<DWORD>(max.count())) != WAIT_OBJECT_0) {
      TerminateProcess(etat_->processus, 1);
      WaitForSingleObject(etat_->processus, INFINITE);
      etat_->fini = true;
      return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(etat_->processus, &code);
    etat_->fini = true;
    etat_->code = static_cast<int>(code);
  }
  return etat_->code;
}

void Processus::terminer() {
  if (etat_->processus != nullptr && !etat_->fini) {
    TerminateProcess(etat_->processus, 1);
    attendre(std::chrono::milliseconds(3000));
  }
}

}  // namespace nerio::test
