#pragma once
// Paths as UTF-8 text and back (C++20's u8string is a different string type).
#include <filesystem>
#include <string>
#include <string_view>

namespace nerio {

inline std::string utf8(const std::filesystem::path& p) {
  const auto s = p.u8string();
  return std::string(s.begin(), s.end());
}

inline std::filesystem::path chemin_utf8(std::string_view s) {
  return std::filesystem::path(std::u8string(s.begin(), s.end()));
}

}  // namespace nerio
