#pragma once
// <windows.h> without its min and max macros, which break std::min and
// std::max, and without the rarely used parts that slow every build.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
