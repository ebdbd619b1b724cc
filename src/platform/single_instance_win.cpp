#include "platform/single_instance.h"

#include <thread>

#include "platform/wide_win.h"
#include "platform/windows_h.h"

namespace nerio::platform {

struct InstanceUnique::Etat {
  bool premiere = true;
  HANDLE mutex = nullptr;
  HANDLE demande = nullptr;  // set by a later start: "come to the front"
  HANDLE arret = nullptr;
  std::thread fil;
};

namespace {

void fermer(HANDLE& h) {
  if (h != nullptr) CloseHandle(h);
  h = nullptr;
}

}  // namespace

InstanceUnique::InstanceUnique(const std::string& nom) : etat_(std::make_unique<Etat>()) {
  // "Local\": this session's namespace, so another user's session has its own.
  const std::wstring base = L"Local\\" + vers_large(nom) + L".Instance";
  etat_->mutex = CreateMutexW(nullptr, FALSE, base.c_str());
  const DWORD erreur = GetLastError();
  // Refused access means it exists, made by a process with other rights.
  if ((etat_->mutex != nullptr && erreur == ERROR_ALREADY_EXISTS) || erreur == ERROR_ACCESS_DENIED)
    etat_->premiere = false;
  // Auto-reset: one request, one wake-up; it stays set until the first waits.
  etat_->demande = CreateEventW(nullptr, FALSE, FALSE, (base + L".Montrer").c_str());
}

InstanceUnique::~InstanceUnique() {
  if (etat_->fil.joinable()) {
    SetEvent(etat_->arret);
    etat_->fil.join();
  }
  fermer(etat_->arret);
  fermer(etat_->demande);
  fermer(etat_->mutex);
}

bool InstanceUnique::premiere() const {
  return etat_->premiere;
}

void InstanceUnique::ecouter(Rappel rappel) {
  if (!etat_->premiere || etat_->demande == nullptr || etat_->fil.joinable()) return;
  etat_->arret = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (etat_->arret == nullptr) return;
  etat_->fil = std::thread([e = etat_.get(), rappel = std::move(rappel)] {
    const HANDLE attentes[2] = {e->demande, e->arret};
    for (;;) {
      const DWORD r = WaitForMultipleObjects(2, attentes, FALSE, INFINITE);
      if (r != WAIT_OBJECT_0) return;
      if (rappel) rappel();
    }
  });
}

bool InstanceUnique::prevenir_la_premiere() {
  if (etat_->premiere || etat_->demande == nullptr) return false;
  // The first may take the foreground: Windows refuses it to a process in
  // the background unless the one in front allows it.
  AllowSetForegroundWindow(ASFW_ANY);
  return SetEvent(etat_->demande) != FALSE;
}

}  // namespace nerio::platform
