#pragma once
// Ending the web browser's processes.
#include <string>
#include <vector>

namespace nerio::platform {

// Ends every process of the browser and returns once they are gone.
// Windows: `taskkill /IM chrome.exe /F` (no shell, no window), waited for, its
// output and exit status ignored. Elsewhere: SIGKILL to every process whose
// name is exactly "chrome". Throws std::system_error only when the command
// cannot be started at all.
void fermer_navigateur();

// Processes whose name (/proc/<pid>/comm) is exactly `nom`; empty on Windows.
std::vector<int> processus_nommes(const std::string& nom);

}  // namespace nerio::platform
