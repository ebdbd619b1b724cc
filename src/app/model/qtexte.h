#pragma once
// The engine's UTF-8 strings as Qt strings, for the parts of the window that
// speak Qt (the session model, the pages, the window).
#include <QString>

#include <string_view>

namespace nerio::app {

inline QString q(std::string_view t) {
  return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

}  // namespace nerio::app
