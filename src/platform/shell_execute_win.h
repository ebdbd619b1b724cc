#pragma once
// The shell's "open" action for the Windows openers (browser, file manager).
#include <string>

#include "platform/ouverture.h"

namespace nerio::platform {

// ShellExecuteW("open") on `cible` with COM set up on the calling thread
// (some handlers are COM objects). Its result is checked: 32 or less is a
// failure, with the reason in French and the code.
Ouverture ouvrir_par_le_shell(const std::wstring& cible);

}  // namespace nerio::platform
