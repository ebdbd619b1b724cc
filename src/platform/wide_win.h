#pragma once
// UTF-8 <-> UTF-16 for the Windows implementations.
#include <string>

namespace nerio::platform {

std::wstring vers_large(const std::string& s);
std::string depuis_large(const std::wstring& w);

}  // namespace nerio::platform
