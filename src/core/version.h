#pragma once
namespace nerio {
// The program's version, as the build gives it ("0.1.0").
const char* version();
}  // namespace nerio
