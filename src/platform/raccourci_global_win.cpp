#include "platform/raccourci_global.h"

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include "platform/windows_h.h"

namespace nerio::platform {

namespace {

constexpr int ID_RACCOURCI = 1;
constexpr UINT MESSAGE_ENREGISTRER = WM_APP + 1;
constexpr DWORD ERREUR_DEJA_PRIS = 1409;  // ERROR_HOTKEY_ALREADY_REGISTERED

struct Demande {
  std::optional<Combinaison> combinaison;
  std::promise<StatutRaccourci> reponse;
};

}  // namespace

// A hot key gives the press only; the release comes from a low-level
// keyboard hook. Both belong to one thread with a message loop of its own.
struct RaccourciGlobal::Impl {
  Rappel rappel;
  std::thread fil;
  std::atomic<DWORD> id_fil{0};
  std::mutex mutex;  // enregistrer against itself
  // Touched on the listener thread only.
  UINT vk = 0;
  bool enfonce = false;
  HHOOK crochet = nullptr;

  // The hook procedure has no context argument, and runs on the thread that
  // set the hook: each listener thread knows its own.
  static Impl*& courant() {
    thread_local Impl* c = nullptr;
    return c;
  }

  static LRESULT CALLBACK crochet_clavier(int code, WPARAM w, LPARAM l) {
    Impl* impl = courant();
    if (code == HC_ACTION && impl != nullptr && (w == WM_KEYUP || w == WM_SYSKEYUP)) {
      const auto* k = reinterpret_cast<const KBDLLHOOKSTRUCT*>(l);
      if (impl->enfonce && k->vkCode == impl->vk) {
        impl->enfonce = false;
        impl->rappel(false);
      }
    }
    return CallNextHookEx(nullptr, code, w, l);
  }

  StatutRaccourci appliquer(const std::optional<Combinaison>& c) {
    UnregisterHotKey(nullptr, ID_RACCOURCI);
    vk = 0;
    enfonce = false;
    if (!c) return {EtatRaccourci::aucun, {}};
    UINT mods = MOD_NOREPEAT;
    if ((c->modificateurs & mod_ctrl) != 0) mods |= MOD_CONTROL;
    if ((c->modificateurs & mod_alt) != 0) mods |= MOD_ALT;
    if ((c->modificateurs & mod_maj) != 0) mods |= MOD_SHIFT;
    if ((c->modificateurs & mod_super) != 0) mods |= MOD_WIN;
    if (RegisterHotKey(nullptr, ID_RACCOURCI, mods, c->code_virtuel) == 0) {
      const DWORD erreur = GetLastError();
      if (erreur == ERREUR_DEJA_PRIS) return {EtatRaccourci::pris, raison_prise(*c)};
      return {EtatRaccourci::indisponible,
              "Windows a refusé " + texte_combinaison(*c) + " (erreur " + std::to_string(erreur) + ")."};
    }
    vk = c->code_virtuel;
    return {EtatRaccourci::actif, {}};
  }

  void boucle(std::promise<void>& pret) {
    MSG m;
    PeekMessageW(&m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // the thread's queue exists from here
    courant() = this;
    crochet = SetWindowsHookExW(WH_KEYBOARD_LL, crochet_clavier, GetModuleHandleW(nullptr), 0);
    id_fil = GetCurrentThreadId();
    pret.set_value();
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
      if (m.message == WM_HOTKEY && m.wParam == ID_RACCOURCI) {
        if (!enfonce) {
          enfonce = true;
          rappel(true);
        }
      } else if (m.message == MESSAGE_ENREGISTRER) {
        auto* d = reinterpret_cast<Demande*>(m.lParam);
        StatutRaccourci s = appliquer(d->combinaison);
        if (s.etat == EtatRaccourci::actif && crochet == nullptr) {
          UnregisterHotKey(nullptr, ID_RACCOURCI);
          s = {EtatRaccourci::indisponible,
               "Windows n'a pas permis de suivre le clavier : la touche ne serait jamais relâchée."};
        }
        d->reponse.set_value(std::move(s));
      }
    }
    UnregisterHotKey(nullptr, ID_RACCOURCI);
    if (crochet != nullptr) UnhookWindowsHookEx(crochet);
    courant() = nullptr;
  }

  ~Impl() {
    if (!fil.joinable()) return;
    PostThreadMessageW(id_fil, WM_QUIT, 0, 0);
    fil.join();
  }
};

RaccourciGlobal::RaccourciGlobal(Rappel rappel) : impl_(std::make_unique<Impl>()) {
  impl_->rappel = std::move(rappel);
}

RaccourciGlobal::~RaccourciGlobal() = default;

StatutRaccourci RaccourciGlobal::enregistrer(const std::optional<Combinaison>& combinaison) {
  std::lock_guard lock(impl_->mutex);
  if (!impl_->fil.joinable()) {
    if (!combinaison) return {EtatRaccourci::aucun, {}};
    std::promise<void> pret;
    auto attente = pret.get_future();
    impl_->fil = std::thread([this, &pret] { impl_->boucle(pret); });
    attente.wait();
  }
  Demande d{combinaison, {}};
  auto reponse = d.reponse.get_future();
  if (PostThreadMessageW(impl_->id_fil, MESSAGE_ENREGISTRER, 0, reinterpret_cast<LPARAM>(&d)) == 0)
    return {EtatRaccourci::indisponible, "Le raccourci global n'a pas pu démarrer."};
  return reponse.get();
}

}  // namespace nerio::platform
