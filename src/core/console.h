#pragma once
// The program's console diagnostics: one line each, never interleaved. The
// window writes them to standard output; the terminal front end moves them to
// standard error so that its replies alone are on standard output.
#include <ostream>
#include <string_view>

namespace nerio {

void console_vers(std::ostream* flux);  // nullptr silences the console
void console_ligne(std::string_view ligne);

}  // namespace nerio
